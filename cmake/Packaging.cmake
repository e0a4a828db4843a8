# The Debian package of the Linux programs, made by CPack (scripts/release.sh runs it): the
# installed files of the build, stripped, with the package's copyright and change log, the
# README and the programs' manual pages.
include(GNUInstallDirs)

set(DUARELLE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/duarelle)
# Debian wants the change log compressed at the highest level, without a time stamp.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog >
                           ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
# The manual pages, compressed the same way.
set(DUARELLE_MANUAL_PAGES)
foreach(page IN ITEMS duarelle.1 duarelle-find.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${page}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                     COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/man/${page} >
                             ${CMAKE_BINARY_DIR}/packaging/${page}.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page} VERBATIM)
  list(APPEND DUARELLE_MANUAL_PAGES ${CMAKE_BINARY_DIR}/packaging/${page}.gz)
endforeach()
add_custom_target(duarelle_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                                            ${DUARELLE_MANUAL_PAGES})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${DUARELLE_DOC_DIR})
install(FILES ${DUARELLE_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME duarelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Duarelle developers")
set(CPACK_PACKAGE_CONTACT "Duarelle developers <duarelle@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher of the two regional editions of Skarrow WC")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Duarelle keeps one registry key per edition of the game, Latino and\n"
    "Internacional, finds the installed editions on its drive C: on first run,\n"
    "offers one choice per edition, makes the chosen edition current and starts\n"
    "its client. This package holds the Linux program, whose registry and drive\n"
    "C: live in a data folder, and duarelle-find, its drive search on its own.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
# A launcher, not a game itself: the games section is for packages with a game in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program names "Arial"; with these it draws the faces the README lists. libdbus, which it
# loads at run time, puts its windows on the desktop's accessibility bus for screen readers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core, libdbus-1-3")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
