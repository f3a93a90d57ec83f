# Fails unless the shared library LIBRARY is of the target's FORMAT as
# objdump names it (pei-i386, pei-x86-64, elf64-x86-64, ...) and exports
# exactly one symbol, VRIXPluginMain. An ELF library is read with NM (nm),
# besides the linker's own markers; a Windows DLL with OBJDUMP
# (objdump -p), whose export must be undecorated and whose imports must be
# system DLLs only (KERNEL32 and the C runtime), so nothing needs to be
# shipped beside it.
execute_process(COMMAND ${OBJDUMP} -f ${LIBRARY} OUTPUT_VARIABLE header RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT header MATCHES "file format ([^\n]+)\n")
  message(FATAL_ERROR "${OBJDUMP} -f failed on ${LIBRARY}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL FORMAT)
  message(FATAL_ERROR "${LIBRARY} is ${CMAKE_MATCH_1}, not ${FORMAT}")
endif()

if(WINDOWS)
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY}
                  OUTPUT_VARIABLE dump RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
  endif()
  # The names follow the "[Ordinal/Name Pointer] Table" line, one a line.
  set(exported)
  if(dump MATCHES "\\[Ordinal/Name Pointer\\] Table\n((\t\\[ *[0-9]+\\] [^\n]+\n)*)")
    string(REGEX MATCHALL "\\] [^\n]+" names "${CMAKE_MATCH_1}")
    string(REPLACE "] " "" exported "${names}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
  string(REPLACE "DLL Name: " "" imported "${dlls}")
  string(TOUPPER "${imported}" imported)
  if(NOT imported STREQUAL "KERNEL32.DLL;MSVCRT.DLL")
    message(FATAL_ERROR "${LIBRARY} imports: ${imported}")
  endif()
else()
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
  set(exported)
  foreach(line IN LISTS lines)
    if(line MATCHES " ([A-Za-z]) ([^ ]+)$")
      set(name ${CMAKE_MATCH_2})
      if(NOT name MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
        list(APPEND exported ${name})
      endif()
    endif()
  endforeach()
endif()
if(NOT exported STREQUAL "VRIXPluginMain")
  message(FATAL_ERROR "${LIBRARY} exports: ${exported}")
endif()
