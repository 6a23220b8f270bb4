# `make deb`: the Debian package, made by CPack from a system's install.
# The version is the project's; the runtime libraries the program links come
# from dpkg-shlibdeps, and the rest is named here.

# Whoever builds a package to hand out names themselves, as Debian's own tools
# take it: DEBFULLNAME and DEBEMAIL, or this setting. The project has no
# address of its own yet, so the default is a placeholder of the reserved
# example domain.
set(default_maintainer "Vorzen!!Tessavond developers <tessavond@example.org>")
if(DEFINED ENV{DEBEMAIL})
  set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
set(TESSAVOND_MAINTAINER ${default_maintainer}
  CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessavond)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TESSAVOND_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slice a vegetable into even pieces against the clock")
set(CPACK_PACKAGE_DESCRIPTION
  "Pick a long green onion, a daikon radish or a green pepper, wait for the
countdown and slice it with a kitchen knife: every click on the cutting board
is a cut, from the start line to the goal line, within twenty seconds. Every
slice is rated against the vegetable's ideal width; the best score of each
vegetable is kept for each player. The game speaks Japanese.")
# The window needs Qt's X11 platform plugin and the Japanese face. CPack's own
# dpkg-shlibdeps would make every library the player modules link a
# dependency, but the game opens them on its first cue and plays on without
# them (through SDL alone, or silently): package_dependencies.cmake asks
# dpkg-shlibdeps for what the program links as Depends and for what the
# modules add as Recommends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(TESSAVOND_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package_dependencies.cmake CONTENT "
set(program \"$<TARGET_FILE:tessavond>\")
set(modules \"$<TARGET_FILE:tessavond_sdl_cues>\" \"$<TARGET_FILE:tessavond_pulse_cues>\")
set(work \"${PROJECT_BINARY_DIR}/package-dependencies\")
set(named_depends \"${TESSAVOND_DEPENDS}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/package_dependencies.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_dependencies.cmake)

include(CPack)
