# Fails when the library LIB contains an x87 floating-point instruction: the kit masks exceptions in
# the SSE unit only, which is where the deliverables do all their arithmetic.
execute_process(COMMAND objdump -d --no-show-raw-insn ${LIB} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIB}")
endif()
string(REGEX MATCHALL "\t(f[a-z0-9]+) [^\n]*|\t(f[a-z0-9]+)\n" found "${listing}")
if(found)
  list(GET found 0 first)
  message(FATAL_ERROR "${LIB} contains x87 instructions, the first: ${first}")
endif()
