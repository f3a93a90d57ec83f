# Installs the build BUILD into the fresh prefix PREFIX with `cmake
# --install`, fails unless it holds exactly the files FILES (a list joined
# with "|", paths under the prefix), then runs the installed cursorcat
# CURSORCAT (under EMULATOR, joined with "|", where the build needs one) in
# the installed samples' folder DOC: it must find the installed plug-ins
# by itself and print what EXPECT_DBF and EXPECT_CSV hold for the two
# samples; the installed guide must tell that layout. The prefix is removed
# afterwards, also when a check fails.
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")

# Removes the prefix and fails with message.
function(fail message)
  file(REMOVE_RECURSE ${PREFIX})
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  fail("cmake --install failed:\n${out}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT FILES)
if(NOT installed STREQUAL FILES)
  string(REPLACE ";" "\n  " installed "${installed}")
  string(REPLACE ";" "\n  " FILES "${FILES}")
  fail("the install holds:\n  ${installed}\nnot:\n  ${FILES}")
endif()

# The installed guide tells the installed layout, not the package's folder.
file(READ ${PREFIX}/${DOC}/README.txt guide)
if(guide MATCHES "in this folder|\\[(package|installed)\\]" OR NOT guide MATCHES "${DOC}/samples/")
  fail("the installed README.txt does not tell the installed layout:\n${guide}")
endif()

foreach(run "samples/people.dbf|${EXPECT_DBF}" "--json|samples/notes.csv|${EXPECT_CSV}")
  string(REPLACE "|" ";" run "${run}")
  list(POP_BACK run expect_file)
  execute_process(COMMAND ${EMULATOR} ${PREFIX}/${CURSORCAT} ${run}
                  WORKING_DIRECTORY ${PREFIX}/${DOC}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(READ ${expect_file} expected)
  # The CSV sample is written for other quoting rules, which cursorcat warns
  # of; anything else on stderr is a fault.
  if(NOT code EQUAL 0 OR NOT err MATCHES "^(cursorcat: warning: [^\n]*\n)*$"
     OR NOT out STREQUAL expected)
    fail("installed cursorcat ${run}: exit ${code}, stderr:\n${err}\nstdout:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
