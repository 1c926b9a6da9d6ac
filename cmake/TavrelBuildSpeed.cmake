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

# Moc runs for every target (CMAKE_AUTOMOC), yet most of them, every test and benchmark among
# them, declare no Qt meta-object: for those its scan and the compiling of its output are work
# that yields nothing. Called at the end of the configure step, when every target is complete.
function(tavrel_skip_needless_moc)
    tavrel_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(NOT automoc)
            continue()
        endif()
        get_target_property(folder ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        set(needs_moc OFF)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE file)
            # Moc also reads the header next to a source file, listed or not.
            cmake_path(REPLACE_EXTENSION file LAST_ONLY .h OUTPUT_VARIABLE header)
            foreach(candidate IN ITEMS ${file} ${header})
                if(EXISTS ${candidate} AND NOT IS_DIRECTORY ${candidate})
                    file(STRINGS ${candidate} meta LIMIT_COUNT 1
                        REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA")
                    if(meta)
                        set(needs_moc ON)
                        break()
                    endif()
                endif()
            endforeach()
            if(needs_moc)
                break()
            endif()
        endforeach()
        if(NOT needs_moc)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tavrel_skip_needless_moc)
