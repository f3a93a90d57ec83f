# What gets installed and shipped. `cmake --install` lays the files out as
# GNUInstallDirs says: cursorcat in bin/, the plug-ins in a folder of their
# own under lib/ (where cursorcat looks for them), the guide, the licence,
# the changes and the samples under share/doc/vrixcursors/. The release
# package of this build's target (component `package`, which a plain
# install leaves out) holds the same files in one folder named after the
# version and the target; scripts/package.sh archives it.

# The name of the package's folder and archive, for scripts/package.sh.
set(VRIX_PACKAGE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${VRIX_TARGET} CACHE INTERNAL
    "Name of the release package of this build")

# Writes the text file SOURCE as OUTPUT for this target, with CR LF line
# ends on Windows. With GUIDE LAYOUT, the text is the user's guide template
# for the files laid out as LAYOUT says, "package" (one folder) or
# "installed" (by `cmake --install`): lines tagged for the other layout, or
# for another system or target, are dropped, the tags of the lines kept
# removed, and @VARIABLE@ replaced by the variable's value (such as
# @PROJECT_VERSION@ and @VRIX_TARGET@).
# A tag is "[package] " or "[installed] " at the start of a line, then
# "[Windows] ", "[Linux] " or a target's name such as "[Windows-x86] ".
function(write_package_text source output)
  cmake_parse_arguments(T "GUIDE" "LAYOUT" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  if(T_GUIDE)
    string(REGEX REPLACE "(^|\n)\\[${T_LAYOUT}\\] ?" "\\1" text "${text}")
    string(REGEX REPLACE "(^|\n)\\[(package|installed)\\][^\n]*" "" text "${text}")
    string(REGEX MATCH "^[^-]+" system ${VRIX_TARGET})
    set(tag "\\[(Windows|Linux)(-[A-Za-z0-9_]+)?\\] ")
    string(REGEX REPLACE "(^|\n)\\[(${system}|${VRIX_TARGET})\\] " "\\1" text "${text}")
    string(REGEX REPLACE "(^|\n)${tag}[^\n]*" "" text "${text}")
    # A paragraph dropped whole leaves its blank lines: sections stay two
    # blank lines apart.
    string(REGEX REPLACE "\n\n\n\n+" "\n\n\n" text "${text}")
    string(CONFIGURE "${text}" text @ONLY)
  endif()
  if(WIN32)
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE ${output} "${text}")
endfunction()

set(texts_dir ${CMAKE_BINARY_DIR}/package)
write_package_text(${CMAKE_SOURCE_DIR}/packaging/README.txt ${texts_dir}/README.txt
                   GUIDE LAYOUT package)
write_package_text(${CMAKE_SOURCE_DIR}/packaging/README.txt
                   ${CMAKE_BINARY_DIR}/installed/README.txt GUIDE LAYOUT installed)
write_package_text(${CMAKE_SOURCE_DIR}/LICENSE ${texts_dir}/LICENSE)
write_package_text(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${texts_dir}/CHANGES.txt)
set(texts ${texts_dir}/README.txt ${texts_dir}/LICENSE ${texts_dir}/CHANGES.txt)
set(installed_texts ${CMAKE_BINARY_DIR}/installed/README.txt ${texts_dir}/LICENSE
    ${texts_dir}/CHANGES.txt)
# The samples are data: shipped byte for byte on every target.
set(samples ${CMAKE_SOURCE_DIR}/samples/people.dbf ${CMAKE_SOURCE_DIR}/samples/notes.csv)

# The installed layout. A DLL is a RUNTIME file, a .so a LIBRARY one; the
# import libraries of the DLLs are of no use to the host.
install(TARGETS cursorcat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS dbfcursor csvcursor
        RUNTIME DESTINATION ${VRIX_PLUGIN_INSTALL_DIR}
        LIBRARY DESTINATION ${VRIX_PLUGIN_INSTALL_DIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT import_libraries EXCLUDE_FROM_ALL)
install(FILES ${installed_texts} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${samples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/samples)

# The release package: everything in one folder, cursorcat beside the
# plug-ins it loads.
install(TARGETS dbfcursor csvcursor cursorcat
        RUNTIME DESTINATION . COMPONENT package EXCLUDE_FROM_ALL
        LIBRARY DESTINATION . COMPONENT package EXCLUDE_FROM_ALL
        ARCHIVE DESTINATION lib COMPONENT import_libraries EXCLUDE_FROM_ALL)
install(FILES ${texts} DESTINATION . COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${samples} DESTINATION samples COMPONENT package EXCLUDE_FROM_ALL)
# Installing needs the shipped programs only, not the tests beside them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
