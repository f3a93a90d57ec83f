# Fails when the 32-bit x86 library LIBRARY has an instruction on the SSE
# registers outside the vector mask functions, which run only after CPUID
# has said the processor has SSE2: anywhere else it would be an illegal
# instruction on an older processor. Reads OBJDUMP -d; a function starts
# at a line "ADDRESS <NAME>:".
execute_process(COMMAND ${OBJDUMP} -d ${LIBRARY}
                OUTPUT_VARIABLE dump RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${dump}")
set(function "")
set(offenders)
set(vector_functions 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ <([^>]+)>:$")
    set(function "${CMAKE_MATCH_1}")
  elseif(line MATCHES "%xmm")
    if(function MATCHES "Vector")
      math(EXPR vector_functions "${vector_functions} + 1")
    else()
      list(APPEND offenders "${function}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES offenders)
if(offenders)
  message(FATAL_ERROR "SSE instructions outside the vector path in ${LIBRARY}: ${offenders}")
endif()
if(vector_functions EQUAL 0)
  message(FATAL_ERROR "no SSE2 vector path in ${LIBRARY}")
endif()
