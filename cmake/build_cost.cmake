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

# CMake's own unity files include each source by its absolute path, so a
# clone in another folder compiles different text and misses the compiler
# cache for every batch. These batches name their files from the project
# folder instead, and the project folder is given on the command line, which
# ccache's base directory makes relative: every clone compiles the same text.
function(orv_unity_batches target size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(kept "")
  set(batch "")
  set(batches 0)
  set(count 0)
  foreach(source ${sources})
    if(source MATCHES "\\$<")
      list(APPEND kept ${source})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    get_property(alone SOURCE ${path} DIRECTORY ${source_dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION)
    get_property(generated SOURCE ${path} DIRECTORY ${source_dir} PROPERTY GENERATED)
    # A file with definitions of its own keeps them only when compiled alone.
    get_property(own_definitions SOURCE ${path} DIRECTORY ${source_dir} PROPERTY COMPILE_DEFINITIONS)
    if(NOT path MATCHES "\\.cpp$" OR alone OR generated OR own_definitions OR relative IN_LIST orv_unity_alone
       OR relative MATCHES "^\\.\\.")
      list(APPEND kept ${source})
      continue()
    endif()
    string(APPEND batch "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL size)
      orv_write_unity_batch(${target} ${batches} "${batch}" kept)
      math(EXPR batches "${batches} + 1")
      set(batch "")
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    orv_write_unity_batch(${target} ${batches} "${batch}" kept)
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

function(orv_write_unity_batch target number text list)
  set(file ${PROJECT_BINARY_DIR}/unity/${target}_${number}.cpp)
  # Written only when its text changes, so a configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${file} CONTENT "/* generated: a batch of ${target}'s files */\n${text}" @ONLY)
  set(${list} ${${list}} ${file} PARENT_SCOPE)
endfunction()

function(orv_apply_build_cost)
  if(NOT ORV_TESTS OR ORV_TEST_UNITY_BATCH LESS_EQUAL 1)
    return()
  endif()
  orv_targets_under(${PROJECT_SOURCE_DIR}/tests targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      orv_unity_batches(${target} ${ORV_TEST_UNITY_BATCH})
      # A test fixture in a file's anonymous namespace is fine; GCC only
      # warns about it because the batch includes the file.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
      endif()
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orv_apply_build_cost)
