# Prints each test the last ctest run skipped, with the reason it gave
# (GoogleTest's GTEST_SKIP message, or a cursorcat test's "skipped: ...").
# ctest itself only says "Skipped". Variables: LOG, the run's LastTest.log;
# optionally OUT, a file to add the list to instead of printing it, one
# "LABEL<tab>name: why" line a test (CI gathers every build's list so).
file(READ ${LOG} log)
# Semicolons and square brackets would upset the list of blocks.
string(REPLACE ";" "," log "${log}")
string(REPLACE "[" "(" log "${log}")
string(REPLACE "]" ")" log "${log}")
# One list item per test, starting with its name.
string(REGEX REPLACE "\n[0-9]+/[0-9]+ Test: " ";" blocks "${log}")
list(POP_FRONT blocks)
set(lines)
foreach(block IN LISTS blocks)
  if(NOT block MATCHES "Skip regular expression found")
    continue()
  endif()
  string(REGEX MATCH "^[^\n]*" name "${block}")
  set(why "(no reason given)")
  if(block MATCHES ": Skipped\n([^\n]*)\n")
    set(why "${CMAKE_MATCH_1}")
  elseif(block MATCHES "skipped: ([^\n]*)\n")
    set(why "${CMAKE_MATCH_1}")
  endif()
  list(APPEND lines "${name}: ${why}")
endforeach()
if(NOT lines)
  return()
endif()
if(DEFINED OUT)
  list(TRANSFORM lines PREPEND "${LABEL}\t")
  list(JOIN lines "\n" lines)
  file(APPEND ${OUT} "${lines}\n")
else()
  list(JOIN lines "\n  " lines)
  message("Skipped tests and why:\n  ${lines}")
endif()
