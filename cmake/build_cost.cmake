# What keeps the build trees of tools/test.sh cheap, applied once every
# target is defined.
#
# The core's areas, the hosts' libraries, the scripted game server and the
# test programs are built in unity batches: the files of one target share
# the same standard library, JSON, Boost and core headers, and most of a
# file's compile time is spent parsing those headers and instantiating and
# generating code for their templates, which a batch does once instead of in
# each file. A batch holds the files of one folder, at most 16: fewer
# batches repeat that work less (a quarter less CPU than batches of 8), and
# changing one file recompiles a few. tools/test.sh, which builds each tree
# once, batches each folder whole (ORV_UNITY_BATCH=folder): another quarter
# less CPU. (Precompiled headers were measured too: with -g, GCC's gain from
# them was lost in reading the large header image back.)
# The shared test helpers stay objects of their own, so that a test program
# links only those it uses.
# The file-local names (anonymous namespace, static at namespace scope) of
# the files of one folder are unique in the folder, so that no split of the
# batches can break the build. A build of whole folders holds it by
# compiling; in a build that splits them, tools/unity_check.py, a test of
# the normal build, compiles each folder's batched files as one. A file that
# cannot share a batch for another reason, or that is a long compile of its
# own, is listed in orv_unity_alone.

set(ORV_UNITY_BATCH 16 CACHE STRING "Files per unity batch: a number, folder (a folder's files in one), or 0 or 1 (no batches)")
# orv_unity_size: files per batch, 0 for no limit; orv_unity: batches at all.
if(ORV_UNITY_BATCH STREQUAL "folder")
  set(orv_unity ON)
  set(orv_unity_size 0)
elseif(ORV_UNITY_BATCH MATCHES "^[0-9]+$")
  if(ORV_UNITY_BATCH GREATER 1)
    set(orv_unity ON)
  else()
    set(orv_unity OFF)
  endif()
  set(orv_unity_size ${ORV_UNITY_BATCH})
else()
  message(FATAL_ERROR "ORV_UNITY_BATCH is a number or folder, not '${ORV_UNITY_BATCH}'")
endif()

set(orv_unity_alone
  # GLib's headers name a member "signals", which Qt's headers define away.
  shell/desktop/secret_store.cpp
  # It replaces the C library's allocation functions for its program.
  tests/support/allocation_count/allocation_count.cpp
  # Each of these holds a large instantiation of Beast's WebSocket templates,
  # as long to compile as a whole batch: alone, they compile beside the
  # others instead of making one batch the longest compile of its build.
  shell/common/web_socket_plain.cpp
  shell/common/web_socket_secure.cpp
  tests/support/server/game_server.cpp)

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
  # Files are batched with the others of their folder only: the helpers of
  # one game's files never meet another game's of the same names, so that
  # few files need to be compiled alone.
  set(folders "")
  foreach(source ${sources})
    if(source MATCHES "\\$<")
      list(APPEND kept ${source})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    get_property(alone SOURCE ${path} DIRECTORY ${source_dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION)
    get_property(generated SOURCE ${path} DIRECTORY ${source_dir} PROPERTY GENERATED)
    # A file with flags of its own keeps them only when compiled alone.
    get_property(own_definitions SOURCE ${path} DIRECTORY ${source_dir} PROPERTY COMPILE_DEFINITIONS)
    get_property(own_options SOURCE ${path} DIRECTORY ${source_dir} PROPERTY COMPILE_OPTIONS)
    get_property(own_flags SOURCE ${path} DIRECTORY ${source_dir} PROPERTY COMPILE_FLAGS)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} in_build_tree)
    if(NOT path MATCHES "\\.cpp$" OR alone OR generated OR own_definitions OR own_options OR own_flags
       OR relative IN_LIST orv_unity_alone
       OR relative MATCHES "^\\.\\." OR in_build_tree)
      list(APPEND kept ${source})
      continue()
    endif()
    cmake_path(GET relative PARENT_PATH folder)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT key IN_LIST folders)
      list(APPEND folders ${key})
      set(files_${key} "")
    endif()
    list(APPEND files_${key} ${relative})
  endforeach()
  set(batches 0)
  foreach(key ${folders})
    set(batch "")
    set(count 0)
    foreach(relative ${files_${key}})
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
      math(EXPR batches "${batches} + 1")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

function(orv_write_unity_batch target number text list)
  set(file ${PROJECT_BINARY_DIR}/unity/${target}_${number}.cpp)
  # Written only when its text changes, so a configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${file} CONTENT "/* generated: a batch of ${target}'s files */\n${text}" @ONLY)
  set(${list} ${${list}} ${file} PARENT_SCOPE)
endfunction()

function(orv_unity target)
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    # Qt's code generator finds what to generate through the target's own
    # list of files, so this target keeps them and CMake batches them.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${orv_unity_size})
  else()
    orv_unity_batches(${target} ${orv_unity_size})
  endif()
  # A type in a file's anonymous namespace is fine; GCC only warns about it
  # because the batch includes the file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

function(orv_apply_build_cost)
  if(NOT orv_unity)
    return()
  endif()
  get_target_property(areas orv_core INTERFACE_LINK_LIBRARIES)
  set(targets ${areas} orv_shell_common orv_terminal orv_desktop orv_bench)
  if(ORV_TESTS)
    list(APPEND targets orv_test_server)
    orv_targets_under(${PROJECT_SOURCE_DIR}/tests test_targets)
    foreach(target ${test_targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        list(APPEND targets ${target})
      endif()
    endforeach()
  endif()
  foreach(target ${targets})
    if(TARGET ${target})
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        orv_unity(${target})
      endif()
    endif()
  endforeach()
  # The property is set where the file's target is defined, in the folders
  # this build has (no tests in the fuzz tree, no window without Qt).
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR}/shell PROPERTY SUBDIRECTORIES)
  list(APPEND dirs ${PROJECT_SOURCE_DIR}/orv_core ${PROJECT_SOURCE_DIR}/shell/common)
  if(ORV_TESTS)
    list(APPEND dirs ${PROJECT_SOURCE_DIR}/tests)
  endif()
  foreach(file ${orv_unity_alone})
    string(REGEX MATCH "^(orv_core|tests)/" top ${file})
    if(top)
      set(dir ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1})
    else()
      get_filename_component(dir ${PROJECT_SOURCE_DIR}/${file} DIRECTORY)
    endif()
    if(dir IN_LIST dirs)
      set_property(SOURCE ${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${dir}
                   PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orv_apply_build_cost)
