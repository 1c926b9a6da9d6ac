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
