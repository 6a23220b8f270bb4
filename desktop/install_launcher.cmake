# Runs at install time: writes the desktop's launcher for the program
# TESSAVOND_PROGRAM and installs it into TESSAVOND_APPLICATIONS, both under
# the prefix unless absolute.

cmake_path(ABSOLUTE_PATH TESSAVOND_PROGRAM BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
cmake_path(ABSOLUTE_PATH TESSAVOND_APPLICATIONS BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
if(TESSAVOND_PROGRAM MATCHES "[\r\n]")
  message(FATAL_ERROR "A launcher cannot name a program whose path holds a line break: "
    "install to another prefix.")
endif()

# The Exec key quotes the program: inside the quotes " ` $ and \ take a
# backslash, the key's value then doubles every backslash as any string value
# does, and % would start a field code.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${TESSAVOND_PROGRAM}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(TESSAVOND_EXEC "\"${quoted}\"")
if(TESSAVOND_ON_PATH)
  set(TESSAVOND_EXEC tessavond)
endif()

configure_file("${TESSAVOND_LAUNCHER_TEMPLATE}" "${TESSAVOND_LAUNCHER}" @ONLY)
file(INSTALL "${TESSAVOND_LAUNCHER}" DESTINATION "${TESSAVOND_APPLICATIONS}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
