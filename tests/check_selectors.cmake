# Fails when the plug-in LIBRARY holds anything of the tests' and the
# benchmark's choice of mask path or file layer: any of the names in
# SELECTORS (a list), as a symbol, in the debug data or as a string. The
# library is read whole, as the strings of 4 bytes or more it holds, so a
# function, a source file's name or an environment variable's name is
# found wherever it lies.
string(REPLACE "," ";" SELECTORS "${SELECTORS}")
list(JOIN SELECTORS "|" pattern)
file(STRINGS ${LIBRARY} found REGEX "${pattern}")
if(found)
  list(LENGTH found count)
  list(GET found 0 first)
  message(FATAL_ERROR "${LIBRARY} holds ${count} strings naming a test or benchmark "
                      "selector, the first: ${first}")
endif()
file(SIZE ${LIBRARY} size)
message("${LIBRARY}: ${size} bytes, none of ${pattern}")
