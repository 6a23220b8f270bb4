# The parts of a system's install that a player's own install does without:
# the program on the PATH, its manual page, and the documents every Debian
# package carries. Gzipped as Debian wants them, with no time stamp inside so
# that the package builds the same twice.

set(system_files ${PROJECT_BINARY_DIR}/system-install)
file(MAKE_DIRECTORY ${system_files})

file(CREATE_LINK ../${TESSAVOND_PROGRAM_FOLDER}/tessavond ${system_files}/tessavond SYMBOLIC)
install(FILES ${system_files}/tessavond DESTINATION games)

configure_file(desktop/tessavond.6.in ${system_files}/tessavond.6 @ONLY)
configure_file(${PROJECT_BINARY_DIR}/debian/changelog ${system_files}/changelog COPYONLY)
foreach(document tessavond.6 changelog)
  add_custom_command(OUTPUT ${system_files}/${document}.gz
    COMMAND gzip -9nfk ${document}
    DEPENDS ${system_files}/${document}
    WORKING_DIRECTORY ${system_files}
    VERBATIM)
endforeach()
add_custom_target(tessavond_documents ALL
  DEPENDS ${system_files}/tessavond.6.gz ${system_files}/changelog.gz)

install(FILES ${system_files}/tessavond.6.gz DESTINATION share/man/man6)
install(FILES ${system_files}/changelog.gz desktop/copyright DESTINATION share/doc/tessavond)
