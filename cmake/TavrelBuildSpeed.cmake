# What makes a full build quicker without changing what is built: lld as the linker, and, when
# CMAKE_UNITY_BUILD is on (scripts/test turns it on), each target's sources compiled in batches
# so the Qt and standard headers are read once per batch instead of once per file.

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

# Targets whose sources cannot share one translation unit: helpers or constants of the same name
# in the anonymous namespaces of two of their files, or a file's own helper whose name another
# file calls unqualified (in one unit the call could pick the other file's helper). When a
# batched build fails with a redefinition or an ambiguous call, give the target here; its files
# are then compiled one by one, with the common Qt and standard headers precompiled instead when
# it has enough of them to repay the precompiled header (some 25 s of compiling).
set(TAVREL_NO_UNITY_TARGETS
    tavrel_element_properties
    tavrel_images
    tavrel_lumeno
    tavrel_models
    tavrel_property_cards
    tavrel_property_controls
    tavrel_render
    tavrel_screens
    tavrel_services
    tavrel_setup_dialogs
    tavrel_setup_screens
    tavrel_slide_properties
    tavrel_startup
    tavrel_storage
    tavrel_store
    tavrel_app_tests
    tavrel_canvas_tests
    tavrel_controls_tests
    tavrel_editor_widgets_tests
    tavrel_images_tests
    tavrel_lumeno_network_tests
    tavrel_models_tests
    tavrel_property_controls_tests
    tavrel_render_tests
    tavrel_setup_dialogs_tests
    tavrel_setup_screens_tests
    tavrel_store_tests
    tavrel_update_tests
)

set(TAVREL_COMMON_HEADERS <algorithm> <filesystem> <functional> <map> <memory> <optional>
    <string> <variant> <vector> <QObject> <QString> <QByteArray> <QFuture>)
set(TAVREL_COMMON_GUI_HEADERS <QColor> <QFont> <QImage> <QPainter>)
set(TAVREL_COMMON_WIDGETS_HEADERS <QApplication> <QLabel> <QWidget>)

# Called at the end of the configure step, when every target exists.
function(tavrel_apply_unity_exceptions)
    if(NOT CMAKE_UNITY_BUILD)
        return()
    endif()
    foreach(target IN LISTS TAVREL_NO_UNITY_TARGETS)
        if(NOT TARGET ${target})
            continue()
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources count)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(count LESS 8 OR NOT libraries)
            continue()
        endif()
        set(headers "")
        if(GTest::gtest IN_LIST libraries)
            list(APPEND headers <gmock/gmock.h>)
        endif()
        if(Qt6::Core IN_LIST libraries OR Qt6::Gui IN_LIST libraries
                OR Qt6::Widgets IN_LIST libraries)
            list(APPEND headers ${TAVREL_COMMON_HEADERS})
        endif()
        if(Qt6::Gui IN_LIST libraries OR Qt6::Widgets IN_LIST libraries)
            list(APPEND headers ${TAVREL_COMMON_GUI_HEADERS})
        endif()
        if(Qt6::Widgets IN_LIST libraries)
            list(APPEND headers ${TAVREL_COMMON_WIDGETS_HEADERS})
        endif()
        if(headers)
            target_precompile_headers(${target} PRIVATE ${headers})
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tavrel_apply_unity_exceptions)
