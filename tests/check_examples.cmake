# Runs every line of the documents DOCS (joined with "|") that starts with
# "build/bin/cursorcat " as the reader would, from the source folder
# SOURCE, with CURSORCAT in place of build/bin/cursorcat: each must exit
# with 0.
string(REPLACE "|" ";" DOCS "${DOCS}")
set(runs 0)
foreach(doc IN LISTS DOCS)
  file(STRINGS ${SOURCE}/${doc} lines REGEX "^build/bin/cursorcat ")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^build/bin/cursorcat " "" line "${line}")
    separate_arguments(args UNIX_COMMAND "${line}")
    execute_process(COMMAND ${CURSORCAT} ${args} WORKING_DIRECTORY ${SOURCE}
                    RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "${doc}: `build/bin/cursorcat ${line}` exits with ${code}:\n${err}")
    endif()
    math(EXPR runs "${runs} + 1")
  endforeach()
endforeach()
if(runs EQUAL 0)
  message(FATAL_ERROR "no cursorcat example found in ${DOCS}")
endif()
