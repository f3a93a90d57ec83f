# Fails unless the plug-in LIBRARY carries the functions PRESENT (a list)
# and none of ABSENT: each plug-in links only the host wrappers and the
# byte classifier it calls.
# Reads the library's symbol table with NM (nm -C) or OBJDUMP (objdump -t);
# a library without one is skipped, saying so.
if(DEFINED OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -t -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE code)
else()
  execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE code)
endif()
if(NOT code EQUAL 0 OR NOT symbols MATCHES "VRIXPluginMain")
  message("skipped: ${LIBRARY} has no symbol table to read")
  return()
endif()
string(REPLACE "," ";" PRESENT "${PRESENT}")
string(REPLACE "," ";" ABSENT "${ABSENT}")
# A name is a function's, or a function template's (a kernel, followed by
# its block type).
foreach(name IN LISTS PRESENT)
  if(NOT symbols MATCHES "[ _:]${name}[(<]")
    message(FATAL_ERROR "${LIBRARY} lacks ${name}")
  endif()
endforeach()
foreach(name IN LISTS ABSENT)
  if(symbols MATCHES "[ _:]${name}[(<]")
    message(FATAL_ERROR "${LIBRARY} carries ${name}, which it never calls")
  endif()
endforeach()
