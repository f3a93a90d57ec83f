# Runs cursorcat once and checks its exit code, its output and its
# messages. Variables: CURSORCAT, EMULATOR (a list, may be empty), ARGS (a
# list), EXIT_CODE, and optionally STDOUT_FILE (exact expected output),
# STDOUT_REGEX and STDERR_REGEX. EMULATOR and ARGS come joined with "|".
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(
  COMMAND ${EMULATOR} ${CURSORCAT} ${ARGS}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT code STREQUAL EXIT_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXIT_CODE}\nstderr: ${err}")
endif()
if(DEFINED STDOUT_FILE)
  file(READ ${STDOUT_FILE} expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "output differs from ${STDOUT_FILE}:\n${out}")
  endif()
endif()
if(DEFINED STDOUT_REGEX AND NOT out MATCHES "${STDOUT_REGEX}")
  message(FATAL_ERROR "output does not match ${STDOUT_REGEX}:\n${out}")
endif()
if(DEFINED STDERR_REGEX AND NOT err MATCHES "${STDERR_REGEX}")
  message(FATAL_ERROR "stderr does not match ${STDERR_REGEX}:\n${err}")
endif()
if(err MATCHES "\n.*\n")
  message(FATAL_ERROR "more than one line on stderr:\n${err}")
endif()
