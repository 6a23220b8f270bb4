# `make deb`: what scripts/deb needs to make the Debian package as Debian's
# own tools make one: debian/control and debian/changelog in the build
# folder, for dpkg-shlibdeps and dpkg-gencontrol. The changelog is the
# release history NEWS.md; the libraries the program links come from
# dpkg-shlibdeps, and the rest is named in desktop/control.in.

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

include(cmake/news.cmake)
configure_file(desktop/control.in ${PROJECT_BINARY_DIR}/debian/control @ONLY)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog
  CONTENT "@TESSAVOND_DEBIAN_CHANGELOG@\n" @ONLY)
