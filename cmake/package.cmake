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

# The target as users name it: Windows-x86, Windows-x64, Linux-x86_64,
# Linux-arm64.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VRIX_PACKAGE_TARGET Windows-x64)
elseif(WIN32)
  set(VRIX_PACKAGE_TARGET Windows-x86)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(VRIX_PACKAGE_TARGET Linux-arm64)
else()
  set(VRIX_PACKAGE_TARGET ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_FILE_NAME
    ${PROJECT_NAME}-${PROJECT_VERSION}-${VRIX_PACKAGE_TARGET})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL release)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
