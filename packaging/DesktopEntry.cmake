# Run at install time (install(CODE) sets quipstack_desktop_in and quipstack_desktop_out): writes the
# desktop entry with the full path of the installed command, known only now. Packages, staged under a
# temporary prefix, name their command in QUIPSTACK_DESKTOP_COMMAND (PackagesPerGenerator.cmake).
if(DEFINED ENV{QUIPSTACK_DESKTOP_COMMAND})
    set(command "$ENV{QUIPSTACK_DESKTOP_COMMAND}")
else()
    set(command "${CMAKE_INSTALL_PREFIX}/bin/quipstack")
endif()
# The entry's quoting: inside double quotes \ " ` $ take a backslash, then every backslash is doubled
# again as the file's string escape; % is doubled.
string(REPLACE "\\" "\\\\" command "${command}")
foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" command "${command}")
endforeach()
string(REPLACE "\\" "\\\\" command "${command}")
string(REPLACE "%" "%%" command "${command}")
set(QUIPSTACK_EXEC "\"${command}\"")
configure_file("${quipstack_desktop_in}" "${quipstack_desktop_out}" @ONLY)
