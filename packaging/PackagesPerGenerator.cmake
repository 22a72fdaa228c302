# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE). The install rules run in cpack's own
# process, so the environment reaches them.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(ENV{QUIPSTACK_DESKTOP_COMMAND} "${CPACK_PACKAGING_INSTALL_PREFIX}/bin/quipstack")
else()
    # The archive unpacks anywhere: the entry names the command, found on the PATH.
    set(ENV{QUIPSTACK_DESKTOP_COMMAND} quipstack)
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
