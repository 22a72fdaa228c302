# Run at install time (install(CODE) sets quipstack_desktop_in and quipstack_desktop_out): writes the
# desktop entry with the full path of the installed command, known only now. Packages, staged under a
# temporary prefix, name the folder of their commands in QUIPSTACK_DESKTOP_FOLDER,
# or QUIPSTACK_DESKTOP_ON_PATH for the bare command name (PackagesPerGenerator.cmake).
# quipstack_desktop_command: the command's name, "quipstack" or "quipstack-param".
if(NOT DEFINED quipstack_desktop_command)
    set(quipstack_desktop_command quipstack)
endif()
if(DEFINED ENV{QUIPSTACK_DESKTOP_ON_PATH})
    set(command "${quipstack_desktop_command}")
elseif(DEFINED ENV{QUIPSTACK_DESKTOP_FOLDER})
    set(command "$ENV{QUIPSTACK_DESKTOP_FOLDER}${quipstack_desktop_command}")
else()
    set(command "${CMAKE_INSTALL_PREFIX}/bin/${quipstack_desktop_command}")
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
