# Packages made from the install rules: cpack -G DEB and cpack -G TGZ in the build folder.
set(CPACK_PACKAGE_NAME quipstack)
set(CPACK_PACKAGE_VENDOR Velmo)
set(CPACK_PACKAGE_CONTACT "Velmo <quipstack@velmo.fr>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Snippet paster for programmers, COBOL first")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quipstack keeps a library of source snippets as plain text files beside the program and puts the chosen "
    "one on the clipboard, indented, prefixed and with the line ending chosen. The interface is in French.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quipstack)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)

# Debian: dependencies worked out from the libraries the programs link (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmo.fr/quipstack")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# /usr/lib/quipstack/Gabarit is the team's library, kept by the administrator (often a link to a shared
# folder): the package does not own it, so no upgrade or removal touches it. postinst lays the samples of
# /usr/share/quipstack/Gabarit there only when nothing is there.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Per generator: a .deb leaves the library out (postinst lays it) and names /usr/bin/quipstack in the desktop
# entry; the archive unpacks anywhere and carries the library like a user install.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/PackagesPerGenerator.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/PackagesPreBuild.cmake)

include(CPack)
