# Turns one scdoc source into a compressed roff page: cmake -DSCDOC=... -DGZIP=... -DSOURCE=...
# -DPAGE=....gz -P render_page.cmake. A failure leaves no page, so the next build tries again.
string(REGEX REPLACE "[.]gz$" "" roff "${PAGE}")
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${SOURCE}" OUTPUT_FILE "${roff}"
  RESULT_VARIABLE status)
if(status EQUAL 0)
  execute_process(COMMAND "${GZIP}" -9nf "${roff}" RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  file(REMOVE "${roff}" "${PAGE}")
  message(FATAL_ERROR "${SOURCE}: scdoc or gzip failed (${status})")
endif()
