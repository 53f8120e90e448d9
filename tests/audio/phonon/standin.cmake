# Stand-ins for the binaural library that the audio tests load in its place:
# a complete one and one that lacks a function.
foreach(variant standin standin_incomplete)
  add_library(orv_phonon_${variant} MODULE ${CMAKE_CURRENT_LIST_DIR}/standin.cpp)
  target_include_directories(orv_phonon_${variant} PRIVATE ${PROJECT_SOURCE_DIR}/orv_core)
endforeach()
target_compile_definitions(orv_phonon_standin_incomplete PRIVATE PHONON_STANDIN_INCOMPLETE)

add_dependencies(test_audio orv_phonon_standin orv_phonon_standin_incomplete)
set_source_files_properties(
  ${PROJECT_SOURCE_DIR}/tests/audio/binaural_test.cpp ${PROJECT_SOURCE_DIR}/tests/audio/mix_allocation_test.cpp
  PROPERTIES COMPILE_DEFINITIONS
  "ORV_PHONON_STANDIN=\"$<TARGET_FILE:orv_phonon_standin>\";ORV_PHONON_STANDIN_INCOMPLETE=\"$<TARGET_FILE:orv_phonon_standin_incomplete>\"")
