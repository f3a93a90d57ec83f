# Runs cursorcat once and checks its exit code, its output and its
# messages. Variables: CURSORCAT, EMULATOR (a list, may be empty), ARGS (a
# list; both joined with "|"), EXIT_CODE, and optionally STDOUT_FILE (exact
# expected output), STDOUT_REGEX, STDERR_REGEX (without it stderr must be empty),
# STDERR_LINES (how many lines stderr may hold; default 1), STDOUT_TO (a
# file or device to write the output to), CLOSE_STDOUT (run with the output
# closed), WORKING_DIRECTORY (where to run it) and UNPRIVILEGED (a check
# that means nothing to root, who reads every file: as root, cursorcat runs
# as the user nobody, from copies in a folder nobody can reach, of itself,
# its plug-ins and the files under RUN_DIR, the prepared files' folder,
# that the arguments name). A test that cannot be made here prints
# "skipped: <why>".
# Streams: INPUT (a file on this machine) is fed as INPUT_AS says, "pipe"
# (standard input, "-"), "dev_stdin" (the same named /dev/stdin) or "fifo"
# (a FIFO at FIFO), in place of @IN@ in
# ARGS; SAME_AS (the file as cursorcat names it) then runs cursorcat on the
# file itself too and requires the same output and exit code. ENV holds
# VAR=VALUE settings for cursorcat (joined with "|"). PROGRAM runs that
# cursorcat instead.
# TERMINAL runs cursorcat on a terminal (a pseudo-terminal of `script`):
# "stderr" with the output going to a file, OUTPUT_FILE, or "both"; the
# output checks then read that file or the terminal's text, and the
# stderr checks the terminal's text (its line ends LF, as execute_process
# drops the CR the terminal puts before each).
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" ENV "${ENV}")
if(DEFINED PROGRAM)
  set(CURSORCAT ${PROGRAM})
endif()
set(as_user)
if(UNPRIVILEGED)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    find_program(SETPRIV setpriv)
    if(NOT SETPRIV)
      message("skipped: no setpriv to run the check as a user other than root")
      return()
    endif()
    set(as_user ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups)
    # nobody may not reach the build folder (a clone inside a private
    # folder, or a path through root's home): cursorcat, its plug-ins and
    # what the arguments name under RUN_DIR are copied, with their
    # permissions, to a fresh folder under the temporary folder.
    set(tmp /tmp)
    if(DEFINED ENV{TMPDIR})
      set(tmp $ENV{TMPDIR})
    endif()
    string(RANDOM LENGTH 12 tag)
    set(stage ${tmp}/vrix-as-nobody-${tag})
    set(open_folder OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                    WORLD_READ WORLD_EXECUTE)
    file(MAKE_DIRECTORY ${stage}/files)
    file(CHMOD ${stage} ${stage}/files PERMISSIONS ${open_folder})
    get_filename_component(bin ${CURSORCAT} DIRECTORY)
    get_filename_component(program ${CURSORCAT} NAME)
    file(GLOB plugins ${bin}/dbfcursor.so ${bin}/csvcursor.so ${bin}/dbfcursor.dll
                      ${bin}/csvcursor.dll)
    file(COPY ${CURSORCAT} ${plugins} DESTINATION ${stage} FILE_PERMISSIONS ${open_folder})
    set(CURSORCAT ${stage}/${program})
    foreach(arg IN LISTS ARGS)
      string(FIND "${arg}" "${RUN_DIR}/" at)
      if(at GREATER -1)
        string(LENGTH "${RUN_DIR}/" skip)
        math(EXPR at "${at} + ${skip}")
        string(SUBSTRING "${arg}" ${at} -1 below)
        string(REGEX REPLACE "/.*" "" top "${below}")  # its first part below RUN_DIR
        file(COPY ${RUN_DIR}/${top} DESTINATION ${stage}/files USE_SOURCE_PERMISSIONS)
      endif()
    endforeach()
    string(REPLACE "${RUN_DIR}/" "${stage}/files/" ARGS "${ARGS}")
    if(NOT DEFINED WORKING_DIRECTORY)
      set(WORKING_DIRECTORY ${stage})  # nobody may not enter the test's own
    endif()
    # nobody may not write the temporary folder this run was given (a
    # folder only root writes): the run gets one of nobody's own in the
    # stage, where Wine keeps its server's socket too.
    file(MAKE_DIRECTORY ${stage}/tmp)
    execute_process(COMMAND chown 65534:65534 ${stage}/tmp)
    list(APPEND as_user env TMPDIR=${stage}/tmp)
    execute_process(COMMAND ${as_user} test -r ${CURSORCAT} RESULT_VARIABLE reach)
    if(NOT reach EQUAL 0)
      file(REMOVE_RECURSE ${stage})
      message("skipped: root reads every file, and the user nobody cannot reach the "
              "temporary folder ${tmp}")
      return()
    endif()
    if(CURSORCAT MATCHES "\\.exe$")
      # Wine runs only in a prefix of the user's own: nobody gets a
      # throwaway one, made before the run so its making says nothing.
      set(wine_prefix ${stage}/wine-prefix)
      file(MAKE_DIRECTORY ${wine_prefix})
      execute_process(COMMAND chown 65534:65534 ${wine_prefix})
      list(APPEND as_user env WINEPREFIX=${wine_prefix} HOME=${wine_prefix})
      execute_process(COMMAND ${as_user} ${EMULATOR} wineboot -i WORKING_DIRECTORY ${stage}
                      INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET)
    endif()
  endif()
endif()
set(env)
if(ENV AND EMULATOR MATCHES "qemu")
  list(JOIN ENV "," qemu_env)  # qemu-user passes them to the program it runs
  set(env ${CMAKE_COMMAND} -E env "QEMU_SET_ENV=${qemu_env}")
elseif(ENV)
  set(env ${CMAKE_COMMAND} -E env ${ENV})
endif()
if(INPUT_AS STREQUAL "fifo" AND (NOT CMAKE_HOST_UNIX OR CURSORCAT MATCHES "[.]exe$"))
  message("skipped: FIFOs are named in the file system on POSIX systems only")
  return()
endif()
if(CLOSE_STDOUT AND NOT CMAKE_HOST_UNIX)
  message("skipped: closing the output needs a POSIX shell")
  return()
endif()
if(DEFINED TERMINAL)
  find_program(SCRIPT script)
  if(NOT SCRIPT)
    message("skipped: no script program to run cursorcat on a terminal")
    return()
  endif()
endif()
if(DEFINED STDOUT_TO AND NOT EXISTS "${STDOUT_TO}")
  message("skipped: no ${STDOUT_TO} on this system to make writes fail")
  return()
endif()

set(where)
if(DEFINED WORKING_DIRECTORY)
  set(where WORKING_DIRECTORY ${WORKING_DIRECTORY})
endif()

# Runs cursorcat with @IN@ in ARGS replaced by in; sets code, out and err.
function(run_cursorcat in)
  string(REPLACE "@IN@" "${in}" run_args "${ARGS}")
  set(command ${as_user} ${env} ${EMULATOR} ${CURSORCAT} ${run_args})
  set(feed)
  if(CLOSE_STDOUT)
    set(command sh -c "exec \"$@\" >&-" sh ${command})
  endif()
  if(in STREQUAL "-" OR in STREQUAL "/dev/stdin")
    set(feed COMMAND ${CMAKE_COMMAND} -E cat ${INPUT})
  elseif(in STREQUAL "${FIFO}")
    # A writer in the background; once cursorcat is done, a reader of its
    # own lets a writer still waiting for one open, and end.
    file(REMOVE ${FIFO})
    execute_process(COMMAND mkfifo ${FIFO})
    # (Lines, not ";", which would split the script into a list.)
    set(command sh -c "cat \"$1\" > \"$2\" &\nshift 2\n\"$@\"\ncode=$?\nexec 3<>\"$2\"\nexec 3<&-\nwait\nexit $code"
                sh ${INPUT} ${FIFO} ${command})
  endif()
  set(redirect OUTPUT_VARIABLE out)
  if(DEFINED STDOUT_TO)
    set(redirect OUTPUT_FILE ${STDOUT_TO})
  endif()
  if(DEFINED TERMINAL)
    # One shell line for script, each word quoted; what the terminal shows
    # is script's output.
    set(line)
    foreach(word IN LISTS command)
      string(REPLACE "'" "'\\''" word "${word}")
      string(APPEND line " '${word}'")
    endforeach()
    if(TERMINAL STREQUAL "stderr")
      string(APPEND line " > '${OUTPUT_FILE}'")
    endif()
    set(command ${SCRIPT} -qec "${line}" /dev/null)
    set(redirect OUTPUT_VARIABLE shown INPUT_FILE /dev/null)
  endif()
  execute_process(${feed} COMMAND ${command} ${where} RESULT_VARIABLE code ${redirect}
                  ERROR_VARIABLE err)
  if(DEFINED TERMINAL AND CURSORCAT MATCHES "[.]exe$")
    # Wine draws a console on the terminal: it hides the cursor around each
    # write, draws a blank as "erase, move right", puts a CR of its own
    # before each line end and leaves out a CR at the start of the screen.
    # Its text, as written but for that CR:
    string(ASCII 27 esc)
    string(REPLACE "${esc}[?25l" "" shown "${shown}")
    string(REPLACE "${esc}[?25h" "" shown "${shown}")
    string(REPLACE "${esc}[K${esc}[1C" " " shown "${shown}")
    string(REPLACE "\r\n" "\n" shown "${shown}")
  endif()
  if(TERMINAL STREQUAL "stderr")
    file(READ ${OUTPUT_FILE} out)
    file(REMOVE ${OUTPUT_FILE})
    set(err "${shown}${err}")
  elseif(TERMINAL STREQUAL "both")
    set(out "${shown}")
  endif()
  if(in STREQUAL "${FIFO}")
    file(REMOVE ${FIFO})
  endif()
  set(code "${code}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

if(DEFINED SAME_AS)
  run_cursorcat(${SAME_AS})
  set(file_out "${out}")
  set(file_code "${code}")
endif()
if(INPUT_AS STREQUAL "pipe")
  run_cursorcat(-)
elseif(INPUT_AS STREQUAL "dev_stdin")
  run_cursorcat(/dev/stdin)
elseif(INPUT_AS STREQUAL "fifo")
  run_cursorcat(${FIFO})
else()
  run_cursorcat(@IN@)
endif()
if(DEFINED wine_prefix)
  get_filename_component(wine_dir ${EMULATOR} DIRECTORY)
  find_program(WINESERVER wineserver HINTS ${wine_dir})
  execute_process(COMMAND ${as_user} ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
  # Wine leaves the folder of its server's socket in nobody's temporary
  # folder, inside the stage, which goes next.
endif()
if(DEFINED stage)
  file(REMOVE_RECURSE ${stage})
endif()
if(DEFINED SAME_AS AND NOT (out STREQUAL file_out AND code STREQUAL file_code))
  message(FATAL_ERROR "exit code ${code} and output differ from those of ${SAME_AS} "
                      "(exit code ${file_code}):\n${out}\n---\n${file_out}")
endif()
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
if(DEFINED STDERR_REGEX)
  if(NOT err MATCHES "${STDERR_REGEX}")
    message(FATAL_ERROR "stderr does not match ${STDERR_REGEX}:\n${err}")
  endif()
elseif(NOT err STREQUAL "")
  message(FATAL_ERROR "stderr is not empty:\n${err}")
endif()
if(NOT DEFINED STDERR_LINES)
  set(STDERR_LINES 1)
endif()
string(REGEX MATCHALL "\n" ends "${err}")
list(LENGTH ends lines)
if(lines GREATER STDERR_LINES)
  message(FATAL_ERROR "${lines} lines on stderr, expected at most ${STDERR_LINES}:\n${err}")
endif()
