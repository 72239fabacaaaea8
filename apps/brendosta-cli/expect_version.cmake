# Runs ${CLI} ${ARG}; fails unless it exits 0 and prints exactly "${EXPECTED}" and a line feed.
execute_process(COMMAND ${CLI} ${ARG} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "`${ARG}` exited with ${rc}: ${err}")
endif()
if(NOT out STREQUAL "${EXPECTED}\n")
  message(FATAL_ERROR "`${ARG}` printed [${out}], expected [${EXPECTED}\\n]")
endif()
