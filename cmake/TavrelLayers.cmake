# The table the layering check reads: every target of the project with its folder, its sources
# and the libraries it links. Written at the end of the configure step, when every target is
# complete (tavrel_add_layer_check defers it there).

# One line per target, fields split by tabs, lists by semicolons:
# name, type, source folder, sources, link libraries, interface link libraries.
function(tavrel_write_layer_table output)
    tavrel_collect_targets(${PROJECT_SOURCE_DIR} targets)
    set(lines "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
            continue()
        endif()
        set(fields ${target} ${type})
        get_target_property(value ${target} SOURCE_DIR)
        list(APPEND fields "${value}")
        foreach(property SOURCES LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(value ${target} ${property})
            if(NOT value)
                set(value "")
            endif()
            # Keep the list inside its field: a list in a list would be flattened.
            string(REPLACE ";" "|" value "${value}")
            list(APPEND fields "${value}")
        endforeach()
        list(JOIN fields "\t" line)
        string(APPEND lines "${line}\n")
    endforeach()
    file(WRITE ${output} "${lines}")
endfunction()

# Registers the check that every file includes only headers of its own target and of the
# libraries that target links, directly or through them; that a target's sources lie in its
# folder; that core includes nothing of app; that no targets link each other in a circle; and
# that the README's architecture table names every target and the libraries it links.
function(tavrel_add_layer_check)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(table ${PROJECT_BINARY_DIR}/tavrel_layers.tsv)
    # Deferred arguments are expanded when the call runs; bake the path in now.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
        CALL tavrel_write_layer_table [[${table}]])")
    add_test(NAME layering
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check_layers.py
            --source-dir ${PROJECT_SOURCE_DIR} --build-dir ${PROJECT_BINARY_DIR} --table ${table}
            --readme ${PROJECT_SOURCE_DIR}/README.md)
    add_test(NAME layering_check_script
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/scripts/check_layers_test.py)
endfunction()
