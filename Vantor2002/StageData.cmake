# Places the program's data files beside it: cmake -DSOURCE_ROOT=<repository> -DPROGRAM_DIR=<folder>
# -P StageData.cmake. Files already there and not older are left alone; Ortivex.ini is copied only
# when the folder has none.
file(COPY ${SOURCE_ROOT}/Support DESTINATION ${PROGRAM_DIR})
file(COPY ${SOURCE_ROOT}/Vantor2002/data/Vantor2002.ENG ${SOURCE_ROOT}/Vantor2002/data/Vantor2002.ITA
     DESTINATION ${PROGRAM_DIR})
if(NOT EXISTS ${PROGRAM_DIR}/Ortivex.ini)
  file(COPY ${SOURCE_ROOT}/Vantor2002/data/Ortivex.ini DESTINATION ${PROGRAM_DIR})
endif()
