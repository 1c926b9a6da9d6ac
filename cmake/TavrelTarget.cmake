# Common settings of every target of the project.
function(tavrel_target_defaults target)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    if(TAVREL_DEVELOPER_MODE)
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror)
    endif()
endfunction()

# Every target made in the folder or below it.
function(tavrel_collect_targets directory out)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        tavrel_collect_targets(${subdirectory} nested)
        list(APPEND targets ${nested})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A static library's resources as a member of its archive, like its code: linked once, into
# whatever links the code that reads them, which names qInitResources_<name>() to pull them in.
# (Qt's qt_add_resources(<target> ...) hands a static library's resources to every target that
# links it, so the executable beside the application library held a second copy.)
# tavrel_add_archive_resources(target name PREFIX prefix BASE folder FILES files...)
function(tavrel_add_archive_resources target name)
    cmake_parse_arguments(ARG "" "PREFIX;BASE" "FILES" ${ARGN})
    set(entries "")
    foreach(file IN LISTS ARG_FILES)
        file(RELATIVE_PATH alias ${ARG_BASE} ${file})
        string(APPEND entries "    <file alias=\"${alias}\">${file}</file>\n")
    endforeach()
    set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc)
    file(CONFIGURE OUTPUT ${qrc} CONTENT
        "<RCC>\n  <qresource prefix=\"${ARG_PREFIX}\">\n${entries}  </qresource>\n</RCC>\n")
    qt_add_resources(generated ${qrc})
    # Every generated file has the same static names: one translation unit each.
    set_source_files_properties(${generated} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
        SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE ${generated})
endfunction()
