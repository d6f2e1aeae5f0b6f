# Plays one level or tournament stage headless with the autoplay bot and the first fighter, with a
# seed known to win it: the event log must reach "levelcomplete" in SECONDS of game time, and the
# traces must show no missing sound, missing resource or content error.
#   -DFISTLINE=game -DLEVEL=L7|T3 -DSEED=n -DSECONDS=s -DDATA_DIR=dir
string(SUBSTRING ${LEVEL} 1 -1 number)
if(LEVEL MATCHES "^T")
  set(extra --tournament)
else()
  set(extra "")
endif()
file(REMOVE_RECURSE ${DATA_DIR})
execute_process(COMMAND ${FISTLINE} --headless --level ${number} ${extra} --autoplay --events --trace
                        --seconds ${SECONDS} --seed ${SEED} --data-dir ${DATA_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(bad "")
if(NOT rc EQUAL 0)
  string(APPEND bad "exit ${rc}\n")
endif()
string(REGEX MATCHALL "[^\n]*(no sfx found|not found|content error|cannot load|\\[error\\]|\\[warning\\])[^\n]*"
       found "${out}${err}")
if(found)
  string(REPLACE ";" "\n" found "${found}")
  string(APPEND bad "${found}\n")
endif()
if(NOT out MATCHES "\"event\":\"levelcomplete\"")
  string(REGEX MATCH "[^\n]*\"event\":\"death\",\"name\":\"Fighter[^\n]*" died "${out}")
  if(died)
    string(APPEND bad "the fighter died: ${died}\n")
  else()
    string(APPEND bad "no \"levelcomplete\" within ${SECONDS} s\n")
  endif()
endif()
if(bad)
  message(FATAL_ERROR "${LEVEL} with seed ${SEED}:\n${bad}")
endif()
