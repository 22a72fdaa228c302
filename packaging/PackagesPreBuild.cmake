# Runs after the install rules have filled the staging folder and before the package is made
# (CPACK_PRE_BUILD_SCRIPTS): a .deb does not own the library, postinst lays it.
if(CPACK_GENERATOR STREQUAL "DEB")
    file(REMOVE_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/lib/quipstack/Gabarit")
endif()
