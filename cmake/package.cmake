# The release package of this build's target (the `package` target, or
# cpack): both plug-ins, cursorcat, the user's guide, the licence and the
# bundled samples in one folder named after the version and the target, as
# a zip for Windows and a tar.gz for Linux.
install(TARGETS dbfcursor csvcursor cursorcat
        RUNTIME DESTINATION . COMPONENT release
        LIBRARY DESTINATION . COMPONENT release
        ARCHIVE DESTINATION lib COMPONENT import_libraries EXCLUDE_FROM_ALL)
install(FILES packaging/README.txt LICENSE DESTINATION . COMPONENT release)
install(FILES samples/people.dbf samples/notes.csv DESTINATION samples COMPONENT release)
# Packaging needs the shipped programs only, not the tests beside them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_FILE_NAME
    ${PROJECT_NAME}-${PROJECT_VERSION}-${VRIX_TARGET})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL release)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
