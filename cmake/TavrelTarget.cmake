# Common settings of every target of the project.
function(tavrel_target_defaults target)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    if(TAVREL_DEVELOPER_MODE)
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror)
    endif()
endfunction()
