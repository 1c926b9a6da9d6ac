# What `cmake --install` puts in place for a desktop: the executable with the application
# library, the menu entry, the software-centre description, the show-file type, the icon and the
# manual page; `cpack -G DEB` packs the same with the copyright file and the changelog.
include(GNUInstallDirs)

# The application library is the program's alone: it lives in a folder of its own, found through
# the executable's RUNPATH, so it needs neither a version in its name nor ldconfig. Below the
# multiarch folder where the platform has one (lib/x86_64-linux-gnu/tavrel-orvant), as Debian
# keeps private libraries; a folder right under lib would have the package run ldconfig.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(TAVREL_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/tavrel-orvant)
else()
    set(TAVREL_PRIVATE_LIBDIR lib/tavrel-orvant)
endif()
set_target_properties(tavrel-orvant PROPERTIES INSTALL_RPATH "$ORIGIN/../${TAVREL_PRIVATE_LIBDIR}")
install(TARGETS tavrel-orvant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tavrel_app LIBRARY DESTINATION ${TAVREL_PRIVATE_LIBDIR} NAMELINK_SKIP
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Loaded from beside the application library with the first picture scaled.
install(TARGETS tavrel_resample LIBRARY DESTINATION ${TAVREL_PRIVATE_LIBDIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(TAVREL_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/assets/desktop)
install(FILES ${TAVREL_DESKTOP_DIR}/tavrel-orvant.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TAVREL_DESKTOP_DIR}/com.mordane.tavrel_orvant.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TAVREL_DESKTOP_DIR}/tavrel-orvant-mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tavrel-orvant.xml)
install(FILES ${TAVREL_DESKTOP_DIR}/tavrel-orvant.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Installed for a desktop (not staged for a package under DESTDIR), the prefix's MIME and menu
# databases are brought up to date, so the desktop knows the file type and its program at once.
install(CODE "set(TAVREL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        foreach(pair "update-mime-database|mime" "update-desktop-database|applications")
            string(REPLACE "|" ";" pair "${pair}")
            list(GET pair 0 tool)
            list(GET pair 1 folder)
            find_program(TAVREL_${tool} ${tool})
            if(TAVREL_${tool})
                message(STATUS "Updating: ${CMAKE_INSTALL_PREFIX}/${TAVREL_DATADIR}/${folder}")
                execute_process(
                    COMMAND ${TAVREL_${tool}} ${CMAKE_INSTALL_PREFIX}/${TAVREL_DATADIR}/${folder}
                    RESULT_VARIABLE failed)
                if(failed)
                    message(WARNING "${tool} failed (${failed})")
                endif()
            endif()
        endforeach()
    endif()
]])

set(TAVREL_PACKAGE_MAINTAINER "Tavrel Orvant Packaging <packaging@mordane.com>" CACHE STRING
    "Name and address in the Maintainer field of the Debian package and in its changelog")

# The packages the program needs at run time beyond the libraries it links (dpkg-shlibdeps adds
# those): the fonts it draws with, the Qt plugins it loads (the SVG and image-format ones; the X11
# platform comes with Qt's GUI library) and libzip, which it loads with the first archive it
# reads or writes. One entry per package.
set(TAVREL_DEBIAN_DEPENDS
    fonts-bebas-neue
    fonts-cardo
    fonts-comfortaa
    fonts-croscore
    fonts-liberation2
    fonts-lobstertwo
    fonts-material-design-icons-iconfont
    fonts-materialdesignicons-webfont
    fonts-paratype
    fonts-vollkorn
    libqt6svg6
    libzip4
    qt6-image-formats-plugins
)

# Debian wants the manual page and the changelog compressed, reproducibly (no name, no time).
find_program(TAVREL_GZIP gzip REQUIRED)
set(TAVREL_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
include(${CMAKE_CURRENT_LIST_DIR}/TavrelDebianFiles.cmake)
tavrel_write_debian_changelog(${TAVREL_PACKAGE_DIR}/changelog)
tavrel_write_debian_copyright(${TAVREL_PACKAGE_DIR}/copyright)
set(TAVREL_COMPRESSED "")
foreach(pair "${TAVREL_DESKTOP_DIR}/tavrel-orvant.1|tavrel-orvant.1.gz"
        "${TAVREL_PACKAGE_DIR}/changelog|changelog.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 name)
    add_custom_command(OUTPUT ${TAVREL_PACKAGE_DIR}/${name}
        COMMAND sh -c "exec \"$0\" -9 -n -c \"$1\" > \"$2\""
            ${TAVREL_GZIP} ${source} ${TAVREL_PACKAGE_DIR}/${name}
        DEPENDS ${source}
        VERBATIM)
    list(APPEND TAVREL_COMPRESSED ${TAVREL_PACKAGE_DIR}/${name})
endforeach()
add_custom_target(tavrel_package_files ALL DEPENDS ${TAVREL_COMPRESSED})
install(FILES ${TAVREL_PACKAGE_DIR}/tavrel-orvant.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(TAVREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tavrel-orvant)
install(FILES ${TAVREL_PACKAGE_DIR}/copyright ${TAVREL_PACKAGE_DIR}/changelog.gz
    DESTINATION ${TAVREL_DOC_DIR})

set(CPACK_PACKAGE_NAME tavrel-orvant)
set(CPACK_PACKAGE_VENDOR "Mordane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slide decks that tell a theatre audience who performs")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrel Orvant builds the slide decks a theatre shows before a performance to
tell the audience who performs tonight: the artists with their headshots, the
tracks they play, the cast changes of the evening and slides of its own on a
1920 by 1080 canvas.
.
Shows are kept in .tavrel files, slides export to JPEG images, and shows
upload to Lumeno playback devices on the local network.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${TAVREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Qt, zip and zlib libraries the binaries link, as dpkg finds them, join the list above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN TAVREL_DEBIAN_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_STRIP_FILES ON)
# What it calls at run time and does without: the browser and file manager it opens (xdg-utils),
# the multicast DNS daemon it finds the devices with, and Qt's Wayland platform; and what makes
# the desktop know the file type and the menu entry.
set(TAVREL_DEBIAN_RECOMMENDS
    xdg-utils
    avahi-daemon
    qt6-wayland
    shared-mime-info
    desktop-file-utils
)
list(JOIN TAVREL_DEBIAN_RECOMMENDS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
include(CPack)
