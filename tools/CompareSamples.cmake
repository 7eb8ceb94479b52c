# Runs GENERATOR into a fresh OUTPUT folder and fails unless it writes exactly
# the .bvh files of EXPECTED, byte for byte.
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_samples failed: ${status}")
endif()

file(GLOB expected RELATIVE "${EXPECTED}" "${EXPECTED}/*.bvh")
file(GLOB produced RELATIVE "${OUTPUT}" "${OUTPUT}/*.bvh")
list(SORT expected)
list(SORT produced)
if(NOT expected STREQUAL produced)
  message(FATAL_ERROR "samples/ holds [${expected}] but make_samples writes [${produced}]")
endif()

foreach(name IN LISTS produced)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED}/${name}" "${OUTPUT}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "samples/${name} differs from what make_samples writes; "
                        "regenerate with: make_samples samples")
  endif()
endforeach()
message(STATUS "${produced} match")
