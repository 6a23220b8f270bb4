# Read by cpack (CPACK_PROJECT_CONFIG_FILE), once the program and the SDL
# player module are built: the package's Depends are the libraries' packages
# the program links and the packages named in the build (`named_depends`);
# its Recommends are what the module links beyond that, SDL2 in the version
# its symbols need.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# dpkg-shlibdeps wants to be run in a source package.
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
execute_process(
  COMMAND dpkg-shlibdeps -O ${program} -dRecommends ${module}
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
# qt6-wayland: a Wayland desktop then runs the game natively, not through
# XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CMAKE_MATCH_1}, qt6-wayland")
if(NOT CPACK_DEBIAN_PACKAGE_RECOMMENDS MATCHES "libsdl2-2\\.0-0")
  message(FATAL_ERROR "dpkg-shlibdeps found no SDL2 for the module: ${found}")
endif()
