# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE). The install rules run in cpack's own
# process, so the environment reaches them.
if(CPACK_GENERATOR STREQUAL "DEB")
    unset(ENV{QUIPSTACK_DESKTOP_ON_PATH}) # both generators may run in one cpack process
    set(ENV{QUIPSTACK_DESKTOP_FOLDER} "${CPACK_PACKAGING_INSTALL_PREFIX}/bin/")
else()
    # The archive unpacks anywhere: the entry names the command, found on the PATH.
    set(ENV{QUIPSTACK_DESKTOP_ON_PATH} 1)
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
