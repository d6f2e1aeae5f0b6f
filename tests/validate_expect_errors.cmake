# Runs the content validator on a folder of broken content: it must exit non-zero and report every
# file of the folder with its JSON pointer and reason. Files matching the regular expression VALID
# (optional) are the sound content the broken files refer to and are left out.
execute_process(COMMAND ${VALIDATOR} ${ROOT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the validator passed broken content:\n${out}${err}")
endif()
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.json)
foreach(f ${files})
  if(DEFINED VALID AND f MATCHES "${VALID}")
    continue()
  endif()
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${f}")
  if(NOT out MATCHES "content error in [^\n]*${pattern} at /[^\n]*: [^\n]+")
    message(FATAL_ERROR "no error with pointer and reason for ${f}:\n${out}${err}")
  endif()
endforeach()
message(STATUS "${out}")
