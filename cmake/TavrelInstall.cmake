# What `cmake --install` puts in place for a desktop: the executable with the application
# library, the menu entry, the show-file type and the icon; `cpack -G DEB` packs the same.
include(GNUInstallDirs)

set_target_properties(tavrel-orvant PROPERTIES
    INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS tavrel-orvant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tavrel_app LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)

set(TAVREL_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/assets/desktop)
install(FILES ${TAVREL_DESKTOP_DIR}/tavrel-orvant.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TAVREL_DESKTOP_DIR}/tavrel-orvant-mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tavrel-orvant.xml)
install(FILES ${TAVREL_DESKTOP_DIR}/tavrel-orvant.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME tavrel-orvant)
set(CPACK_PACKAGE_VENDOR "Mordane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Builds the slide decks of a theatre show")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavrel Orvant developers <orvant@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Qt, zip and zlib libraries the binaries link, as dpkg finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-bebas-neue, fonts-cardo, fonts-comfortaa, fonts-croscore, fonts-lobstertwo, fonts-paratype, fonts-vollkorn")
include(CPack)
