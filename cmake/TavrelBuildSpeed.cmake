# What makes a full build quicker without changing what is built: lld as the linker, and, when
# CMAKE_UNITY_BUILD is on (scripts/test turns it on), each target's sources compiled in batches
# so the Qt, GoogleTest and standard headers are read once per batch instead of once per file.
# In a batch the files share one translation unit: the helpers and constants of two files'
# anonymous namespaces need names of their own, or the batch fails with a redefinition.

include(CheckLinkerFlag)
option(TAVREL_USE_LLD "Link with lld when it is installed" ON)
if(TAVREL_USE_LLD)
    check_linker_flag(CXX -fuse-ld=lld TAVREL_HAVE_LLD)
    if(TAVREL_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# In a batch every file but the batch's own is an included one, so GCC takes a type of a file's
# anonymous namespace in a class of that file for one leaking out of a header.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
endif()
