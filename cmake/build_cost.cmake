# What keeps the three test builds of tools/test.sh cheap, applied once every
# target is defined.
#
# The test programs are built in unity batches: the files of one program
# share the same fixtures and the same GoogleTest, JSON and core headers, and
# most of a test file's compile time is spent instantiating and generating
# code for those headers' templates, which a batch does once instead of in
# each file. (Precompiled headers were measured too: with -g, GCC's gain from
# them was lost in reading the large header image back.)
# Only programs are batched: a test library's files stay objects of their
# own, so that a program links only those it uses.
# A file whose own helper names clash with another file's of the same program
# is listed in orv_unity_alone and compiled by itself.

set(ORV_TEST_UNITY_BATCH 8 CACHE STRING "Test files per unity batch (0 or 1: no batches)")

set(orv_unity_alone
  tests/audio/binaural_test.cpp
  tests/games/archery/match_storage_test.cpp
  tests/games/blackjack/dealer_test.cpp
  tests/games/hangman/pacing_test.cpp
  tests/games/president/engine_test.cpp
  tests/games/president/online_table_test.cpp
  tests/shell/key_reader_test.cpp
  tests/shell/orvane_archery_test.cpp
  tests/shell/orvane_tables_test.cpp
  tests/shell/speech_out_test.cpp
  # It replaces the C library's allocation functions for its program.
  tests/support/allocation_count/allocation_count.cpp)

function(orv_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    orv_targets_under(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(orv_apply_build_cost)
  if(NOT ORV_TESTS OR ORV_TEST_UNITY_BATCH LESS_EQUAL 1)
    return()
  endif()
  orv_targets_under(${PROJECT_SOURCE_DIR}/tests targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORV_TEST_UNITY_BATCH})
      # A test fixture in a file's anonymous namespace is fine; GCC only
      # warns about it because the batch includes the file.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
      endif()
    endif()
  endforeach()
  foreach(file ${orv_unity_alone})
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${PROJECT_SOURCE_DIR}/tests
                 PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orv_apply_build_cost)
