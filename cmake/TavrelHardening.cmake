# The flags Debian builds its packages with, as dpkg-buildflags gives them: the stack protector,
# fortified libc calls, format checks, read-only relocations bound at start (hardening=+all
# unless DEB_BUILD_MAINT_OPTIONS says otherwise). Its optimisation and debug-information levels
# are left to the build type, so a quick build stays quick. On by default where the build type
# optimises (fortified calls need it) and neither sanitizers nor the fuzzer are built.
find_program(TAVREL_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
set(tavrel_hardening_default OFF)
if(TAVREL_DPKG_BUILDFLAGS_PROGRAM AND NOT TAVREL_SANITIZE AND NOT TAVREL_FUZZ AND
        CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(tavrel_hardening_default ON)
endif()
option(TAVREL_DPKG_BUILDFLAGS "Build with the hardening flags of dpkg-buildflags"
    ${tavrel_hardening_default})

if(TAVREL_DPKG_BUILDFLAGS)
    if(NOT TAVREL_DPKG_BUILDFLAGS_PROGRAM)
        message(FATAL_ERROR "TAVREL_DPKG_BUILDFLAGS needs dpkg-buildflags (dpkg-dev)")
    endif()
    if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
        set(tavrel_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
    else()
        set(tavrel_maint_options hardening=+all)
    endif()
    # Run from the source tree, so that its file-prefix map writes the sources' paths relative.
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${tavrel_maint_options}"
                ${TAVREL_DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-(O|g)")
        set(tavrel_dpkg_${kind} ${flags})
    endforeach()
    list(JOIN tavrel_dpkg_CPPFLAGS " " shown_preprocessor)
    list(JOIN tavrel_dpkg_CXXFLAGS " " shown_compile)
    list(JOIN tavrel_dpkg_LDFLAGS " " shown_link)
    message(STATUS
        "dpkg-buildflags: ${shown_preprocessor} ${shown_compile}; linker: ${shown_link}")
    add_compile_options(${tavrel_dpkg_CPPFLAGS} ${tavrel_dpkg_CXXFLAGS})
    add_link_options(${tavrel_dpkg_LDFLAGS})
endif()
