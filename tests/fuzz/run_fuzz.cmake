# One short fuzzing run for CTest: the target starts from its checked-in seeds and keeps what it
# finds in a fresh scratch corpus, so the seeds are never written and every run is the same.
#   cmake -DFUZZER=... -DSEEDS=... -DWORK=... -DRUNS=... -DMAX_LEN=... -P run_fuzz.cmake
file(REMOVE_RECURSE ${WORK}/corpus)
file(MAKE_DIRECTORY ${WORK}/corpus)
if(NOT IS_DIRECTORY ${SEEDS})
  set(SEEDS "")  # a target without seeds yet starts from nothing
endif()
execute_process(
  COMMAND ${FUZZER} ${WORK}/corpus ${SEEDS} -runs=${RUNS} -seed=1 -max_len=${MAX_LEN}
          -artifact_prefix=${WORK}/
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the input is in ${WORK}")
endif()
