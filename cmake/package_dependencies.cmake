# Read by cpack (CPACK_PROJECT_CONFIG_FILE), once the program and the player
# modules are built: the package's Depends are the libraries' packages the
# program links and the packages named in the build (`named_depends`); its
# Recommends are what the modules link beyond that: SDL2 and the sound
# server's client library, each in the version its symbols need.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# dpkg-shlibdeps wants to be run in a source package.
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
execute_process(
  COMMAND dpkg-shlibdeps -O ${program} -dRecommends ${modules}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE found
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
endif()
string(REGEX MATCH "shlibs:Depends=([^\n]*)" depends "${found}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${named_depends}")
string(REGEX MATCH "shlibs:Recommends=([^\n]*)" recommends "${found}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CMAKE_MATCH_1}")
if(NOT CPACK_DEBIAN_PACKAGE_RECOMMENDS MATCHES "libsdl2-2\\.0-0")
  message(FATAL_ERROR "dpkg-shlibdeps found no SDL2 for the modules: ${found}")
endif()
if(NOT CPACK_DEBIAN_PACKAGE_RECOMMENDS MATCHES "libpulse0")
  message(FATAL_ERROR "dpkg-shlibdeps found no libpulse0 for the modules: ${found}")
endif()
