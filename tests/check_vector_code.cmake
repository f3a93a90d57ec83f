# Fails when the x86 library LIBRARY has an instruction past the target's
# base set outside the vector kernels, which run only after CPUID has said
# the processor has their set: anywhere else it would be an illegal
# instruction on an older processor. The kernels are the functions named
# after their block type: AVX (VEX-coded) and BMI instructions belong in
# the AVX2 kernels alone, and where SSE2_BASE is OFF (32-bit x86) any
# instruction on the SSE registers in the SSE2, SSSE3 or AVX2 kernels.
# Reads OBJDUMP -d; a function starts at a line "ADDRESS <NAME>:".
execute_process(COMMAND ${OBJDUMP} -d ${LIBRARY}
                OUTPUT_VARIABLE dump RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${dump}")
set(function "")
set(offenders)
set(avx2_kernels 0)
set(sse_kernels 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ <([^>]+)>:$")
    set(function "${CMAKE_MATCH_1}")
  elseif(line MATCHES "\t(v[a-z0-9]+ .*%[xy]mm|(pext|pdep|shlx|shrx|sarx|andn|blsr|blsi|blsmsk|bzhi|rorx|mulx|popcnt) )")
    if(function MATCHES "Avx2Block")
      math(EXPR avx2_kernels "${avx2_kernels} + 1")
    else()
      list(APPEND offenders "${function}")
    endif()
  elseif(line MATCHES "%xmm")
    if(function MATCHES "Sse2Block|Ssse3Block")
      math(EXPR sse_kernels "${sse_kernels} + 1")
    elseif(NOT SSE2_BASE AND NOT function MATCHES "Avx2Block")
      list(APPEND offenders "${function}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES offenders)
if(offenders)
  message(FATAL_ERROR "instructions past the base set outside the vector kernels in ${LIBRARY}: ${offenders}")
endif()
if(avx2_kernels EQUAL 0 OR sse_kernels EQUAL 0)
  message(FATAL_ERROR "no AVX2 or no SSE kernel in ${LIBRARY}")
endif()
