# Prints each test the last ctest run skipped, with the reason it gave
# (GoogleTest's GTEST_SKIP message, or a cursorcat test's "skipped: ...").
# ctest itself only says "Skipped". Variables: LOG, the run's LastTest.log.
file(READ ${LOG} log)
# Semicolons and square brackets would upset the list of blocks.
string(REPLACE ";" "," log "${log}")
string(REPLACE "[" "(" log "${log}")
string(REPLACE "]" ")" log "${log}")
# One list item per test, starting with its name.
string(REGEX REPLACE "\n[0-9]+/[0-9]+ Test: " ";" blocks "${log}")
list(POP_FRONT blocks)
set(printed FALSE)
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
  if(NOT printed)
    message("Skipped tests and why:")
    set(printed TRUE)
  endif()
  message("  ${name}: ${why}")
endforeach()
