# Derives the whole-flow run's fixture description from the sample game's:
# the same bundle, with the HUD of both boards set to a small first target
# and level step (a stage clears with each scoring turn of the first round,
# so the round's results come after four turns) and the cube's first-match
# energy of the three-tile rule at -13 (a turn that scores one line without
# clearing its stage ends the game: a cleared stage refills the energy to
# 13, the swap spends 1 and the line takes 13). The shader texts keep
# their paths, made absolute from the sample's folder.
#   cmake -DSAMPLE=<sample bundle.json> -DOUT=<fixture description> -P derive.cmake
cmake_minimum_required(VERSION 3.19)
file(READ "${SAMPLE}" text)
get_filename_component(folder "${SAMPLE}" DIRECTORY)

# Replaces every `from` by `to`, and fails unless there were `count` of them.
function(replace_counted from to count)
  string(LENGTH "${text}" before)
  string(REPLACE "${from}" "" without "${text}")
  string(LENGTH "${without}" after)
  string(LENGTH "${from}" size)
  math(EXPR found "(${before} - ${after}) / ${size}")
  if(NOT found EQUAL count)
    message(FATAL_ERROR "the sample description has ${found} of '${from}', not ${count}")
  endif()
  string(REPLACE "${from}" "${to}" replaced "${text}")
  set(text "${replaced}" PARENT_SCOPE)
endfunction()

# The HUD (script 7700) and the cube (script 7503) in the two board prefabs.
replace_counted([["m_Script": {"m_FileID": 0, "m_PathID": 7700}}]]
                [["m_Script": {"m_FileID": 0, "m_PathID": 7700}, "m_Target": 300, "m_LevelStep": 70}]] 2)
replace_counted([["m_Script": {"m_FileID": 0, "m_PathID": 7503}}]]
                [["m_Script": {"m_FileID": 0, "m_PathID": 7503}, "m_FirstMatchEnergy": -13}]] 2)
string(REGEX REPLACE "\"shaderFile\": \"([^/\"][^\"]*)\"" "\"shaderFile\": \"${folder}/\\1\"" text "${text}")
file(WRITE "${OUT}" "${text}")
