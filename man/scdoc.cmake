# Turns one scdoc source into a manual page and its gzip copy for
# installing: cmake -DSCDOC=... -DIN=page.scd -DOUT=page -DEPOCH=seconds -P scdoc.cmake
# The page's date is SOURCE_DATE_EPOCH's when the build has it, else EPOCH's.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
endif()
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${IN}" OUTPUT_FILE "${OUT}"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "scdoc failed on ${IN}: ${errors}")
endif()
execute_process(COMMAND gzip -9 -n -c "${OUT}" OUTPUT_FILE "${OUT}.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}.gz")
  message(FATAL_ERROR "gzip failed on ${OUT}")
endif()
