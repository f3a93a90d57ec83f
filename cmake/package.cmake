# The package a user takes: both plug-ins, the README and the licence in one
# folder, zipped by cpack (the `package` target). `cmake --install` lays out
# the same folder under its prefix.
install(TARGETS dbfcursor csvcursor
        RUNTIME DESTINATION . COMPONENT plugins
        LIBRARY DESTINATION . COMPONENT plugins
        ARCHIVE DESTINATION lib COMPONENT import_libraries EXCLUDE_FROM_ALL)
install(FILES README.md LICENSE DESTINATION . COMPONENT plugins)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME
    vrixcursors-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL plugins)
set(CPACK_STRIP_FILES ON)
include(CPack)
