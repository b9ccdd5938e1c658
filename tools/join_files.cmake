# Joins files into one, byte for byte, in the order given.
# cmake -DOUTPUT=<file> -DINPUTS=<file>|<file>|... -P join_files.cmake
string(REPLACE "|" ";" input_list "${INPUTS}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat ${input_list}
                OUTPUT_FILE "${OUTPUT}.part"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "Joining ${input_list} into ${OUTPUT} failed: ${result}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
