# What `cmake --install` puts where, in GNUInstallDirs' folders under the
# prefix: the program, its player modules and its data files, a link to the
# program in CMAKE_INSTALL_BINDIR, and the desktop's launcher, icons and
# AppStream metadata in CMAKE_INSTALL_DATAROOTDIR. Nothing here touches
# SCORE.TXT.
#
# Two layouts. A player's own install (the default, but under the prefix
# /usr) is one folder the player can write to, CMAKE_INSTALL_DATADIR/
# tessavond, which keeps SCORE.TXT beside the program. A system's install
# (TESSAVOND_SYSTEM_INSTALL) lays the game out as a distribution's programs
# are: the program and its modules in CMAKE_INSTALL_LIBDIR/tessavond, the data
# files apart in CMAKE_INSTALL_DATADIR/tessavond, a manual page in
# CMAKE_INSTALL_MANDIR, and the launcher naming the program on the PATH. Its
# program is built knowing the way from its folder to its data, and keeps
# each player's scores in the player's own data folder. Debian's games take
# -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_LIBDIR=lib/games
# -DCMAKE_INSTALL_DATADIR=share/games.
include(GNUInstallDirs)
# A distribution installs into /usr, where no player owns the folders: there
# a system's install is the default.
set(system_install_default OFF)
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
  set(system_install_default ON)
endif()
option(TESSAVOND_SYSTEM_INSTALL "Lay the install out as a distribution's programs are"
  ${system_install_default})

set(TESSAVOND_DATA_FOLDER ${CMAKE_INSTALL_DATADIR}/tessavond)
if(TESSAVOND_SYSTEM_INSTALL)
  set(TESSAVOND_PROGRAM_FOLDER ${CMAKE_INSTALL_LIBDIR}/tessavond)
  file(RELATIVE_PATH data_from_program ${CMAKE_INSTALL_FULL_LIBDIR}/tessavond
    ${CMAKE_INSTALL_FULL_DATADIR}/tessavond)
  if(data_from_program STREQUAL "")
    set(data_from_program .)
  elseif(data_from_program MATCHES "[\"\\\\]")
    message(FATAL_ERROR "The data folder's path may hold no \" and no \\: ${data_from_program}")
  endif()
  tessavond_program(tessavond_installed "${data_from_program}")
  set_target_properties(tessavond_installed PROPERTIES OUTPUT_NAME tessavond
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/installed)
  install(TARGETS tessavond_installed RUNTIME DESTINATION ${TESSAVOND_PROGRAM_FOLDER})
else()
  set(TESSAVOND_PROGRAM_FOLDER ${TESSAVOND_DATA_FOLDER})
  install(TARGETS tessavond RUNTIME DESTINATION ${TESSAVOND_PROGRAM_FOLDER})
endif()

# The player modules lie beside the program, where the game looks for them.
install(TARGETS tessavond_sdl_cues tessavond_pulse_cues
  LIBRARY DESTINATION ${TESSAVOND_PROGRAM_FOLDER}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${data_files} DESTINATION ${TESSAVOND_DATA_FOLDER})  # all of data/

# The program on the PATH: a link, since the program finds its modules and
# its data from the folder it really lies in.
cmake_path(ABSOLUTE_PATH TESSAVOND_PROGRAM_FOLDER BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
  OUTPUT_VARIABLE full_program_folder)
file(RELATIVE_PATH program_from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
  ${full_program_folder}/tessavond)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/desktop/bin)
file(CREATE_LINK ${program_from_bindir} ${PROJECT_BINARY_DIR}/desktop/bin/tessavond SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/desktop/bin/tessavond DESTINATION ${CMAKE_INSTALL_BINDIR})

set(NEWS_FILE ${PROJECT_SOURCE_DIR}/NEWS.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NEWS_FILE})
include(cmake/news.cmake)

# A system's install has a manual page, dated as the newest release, which
# names the folders under the configured prefix. A player's own install,
# whose prefix is given only when installing, does without.
if(TESSAVOND_SYSTEM_INSTALL)
  cmake_path(ABSOLUTE_PATH TESSAVOND_DATA_FOLDER BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
    OUTPUT_VARIABLE TESSAVOND_FULL_DATA_FOLDER)
  set(TESSAVOND_FULL_PROGRAM_FOLDER ${full_program_folder})
  configure_file(desktop/tessavond.6.in ${PROJECT_BINARY_DIR}/desktop/tessavond.6 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/desktop/tessavond.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# The icon at 32 x 32 as drawn, and larger by whole factors.
set(icons ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
add_executable(tessavond-enlarge-icon desktop/enlarge_icon.cpp)
target_link_libraries(tessavond-enlarge-icon PRIVATE Qt6::Gui)
set_target_properties(tessavond-enlarge-icon PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/desktop)
set(icon ${PROJECT_SOURCE_DIR}/data/tessavond.png)
install(FILES ${icon} DESTINATION ${icons}/32x32/apps RENAME ${TESSAVOND_APP_ID}.png)
set(enlarged_icons)
foreach(factor 2 4 8)
  math(EXPR side "32 * ${factor}")
  set(enlarged ${PROJECT_BINARY_DIR}/desktop/icons/${side}x${side}/${TESSAVOND_APP_ID}.png)
  add_custom_command(OUTPUT ${enlarged}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/desktop/icons/${side}x${side}
    COMMAND tessavond-enlarge-icon ${icon} ${factor} ${enlarged}
    DEPENDS tessavond-enlarge-icon ${icon}
    COMMENT "Enlarging the icon to ${side} x ${side}"
    VERBATIM)
  list(APPEND enlarged_icons ${enlarged})
  install(FILES ${enlarged} DESTINATION ${icons}/${side}x${side}/apps)
endforeach()
# The sizes menus ask for first are drawn afresh at their side: halving or
# enlarging by half would blur the pixels.
set(drawn_icons)
foreach(side 16 48)
  set(drawn ${PROJECT_BINARY_DIR}/desktop/icons/${side}x${side}/${TESSAVOND_APP_ID}.png)
  add_custom_command(OUTPUT ${drawn}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/desktop/icons/${side}x${side}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:make_icon> ${drawn} ${side}
    DEPENDS make_icon
    COMMENT "Drawing the icon at ${side} x ${side}"
    VERBATIM)
  list(APPEND drawn_icons ${drawn})
  install(FILES ${drawn} DESTINATION ${icons}/${side}x${side}/apps)
endforeach()
add_custom_target(tessavond_icons ALL DEPENDS ${enlarged_icons} ${drawn_icons})

# The metadata's releases are the release history's.
set(TESSAVOND_METAINFO_RELEASES "")
foreach(version IN LISTS TESSAVOND_NEWS_VERSIONS)
  string(APPEND TESSAVOND_METAINFO_RELEASES
    "    <release version=\"${version}\" date=\"${news_date_${version}}\">\n"
    "      <description>\n        <ul>\n")
  foreach(item IN LISTS news_items_${version})
    string(REPLACE "&" "&amp;" item "${item}")
    string(REPLACE "<" "&lt;" item "${item}")
    string(REPLACE ">" "&gt;" item "${item}")
    string(REPLACE "${news_semicolon}" ";" item "${item}")
    string(APPEND TESSAVOND_METAINFO_RELEASES "          <li>${item}</li>\n")
  endforeach()
  string(APPEND TESSAVOND_METAINFO_RELEASES "        </ul>\n      </description>\n    </release>\n")
endforeach()
string(STRIP "${TESSAVOND_METAINFO_RELEASES}" TESSAVOND_METAINFO_RELEASES)
configure_file(desktop/metainfo.xml.in
  ${PROJECT_BINARY_DIR}/desktop/${TESSAVOND_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${TESSAVOND_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The launcher of a player's own install names the program by its absolute
# path, which is known only when installing (--prefix may differ from the
# configured one); a system's names the link on the PATH.
install(CODE "
  set(TESSAVOND_APP_ID \"${TESSAVOND_APP_ID}\")
  set(TESSAVOND_ON_PATH \"${TESSAVOND_SYSTEM_INSTALL}\")
  set(TESSAVOND_PROGRAM \"${TESSAVOND_PROGRAM_FOLDER}/tessavond\")
  set(TESSAVOND_APPLICATIONS \"${CMAKE_INSTALL_DATAROOTDIR}/applications\")
  set(TESSAVOND_LAUNCHER_TEMPLATE \"${PROJECT_SOURCE_DIR}/desktop/launcher.desktop.in\")
  set(TESSAVOND_LAUNCHER \"${PROJECT_BINARY_DIR}/desktop/${TESSAVOND_APP_ID}.desktop\")")
install(SCRIPT desktop/install_launcher.cmake)
