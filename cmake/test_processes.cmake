# How a test program's tests are handed to CTest: each suite's tests in one
# process, or each test in a process of its own.
#
# Each process pays for its start and its end, and a sanitizer's runtime
# makes both dear: it maps its shadow memory, registers the program's
# globals, and scans for leaks or waits for threads at the end. Measured on
# 8 cores over the tests of the games, the screens, the lobby and the host
# interface: AddressSanitizer 836 CPU-seconds with a process per test, 342
# with one per suite; ThreadSanitizer's threaded areas 545 and 224; the
# normal build's tests outside the terminal host 432 and 200.
# tools/test.sh asks for a process per test when tests are picked by name,
# so that a test's own name picks it.
#
# A suite whose tests need a fresh process each (what a process does once,
# such as its search for Steam Audio, or a fork that wants no other thread,
# or a test that may skip itself) is named in orv_own_process_suites, with
# why.

set(ORV_TEST_PROCESSES suite CACHE STRING "A process per suite (suite) or per test (test)")
set_property(CACHE ORV_TEST_PROCESSES PROPERTY STRINGS suite test)

set(orv_own_process_suites
  # Steam Audio is searched for once in a process; each test sets its own.
  SteamAudio BinauralPanner BinauralEngine MixAllocation
  # One test forks, which ThreadSanitizer refuses once threads have run.
  LifeCycle
  # Download and decoder handles are counted from the process's start.
  RadioBridge
  # One test expects the audio driver as a process first opens it.
  HostSettings
  # A death test forks, after the data writer's thread of an earlier test
  # started.
  Settings
  # Tests that skip themselves where a program, a service or a build they
  # need is missing: told as skipped by name only from a process of their
  # own (a skip inside a suite's process fails that suite's run).
  SecretStore Installed VoiceAllocation SpeechOut OrvaneWithHungSpeech Simulation
  # Played in real time by the normal build only; a sanitizer's build tries
  # one of the floods.
  BusyTables BusyTablesTwoPersons FloodAroundAResume)

set(orv_test_processes_script ${CMAKE_CURRENT_LIST_DIR}/test_processes_list.cmake)

# orv_discover_tests(target [FILTER gtest-filter] LABELS label
#                    [ENVIRONMENT var=value] [COST n] [PROCESSORS n]
#                    [EACH_TEST_IN suite...])
# Adds target's tests when CTest runs, listed from the program then.
# EACH_TEST_IN: suites whose tests each run for tens of seconds, which one
# process would run one after another, holding the stage open.
function(orv_discover_tests target)
  cmake_parse_arguments(arg "" "FILTER;LABELS;ENVIRONMENT;COST;PROCESSORS" "EACH_TEST_IN" ${ARGN})
  if(NOT arg_COST)
    set(arg_COST 0)
  endif()
  if(NOT arg_PROCESSORS)
    set(arg_PROCESSORS 1)
  endif()
  if(ORV_TEST_PROCESSES STREQUAL "test")
    set(props LABELS ${arg_LABELS} COST ${arg_COST} PROCESSORS ${arg_PROCESSORS})
    if(arg_ENVIRONMENT)
      list(APPEND props ENVIRONMENT ${arg_ENVIRONMENT})
    endif()
    if(arg_FILTER)
      set(filter TEST_FILTER ${arg_FILTER})
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST ${filter} PROPERTIES ${props})
    return()
  endif()
  # One target may be listed more than once (with different filters).
  get_property(listing GLOBAL PROPERTY ORV_DISCOVERIES_${target})
  if(NOT listing)
    set(listing 0)
  endif()
  math(EXPR listing "${listing} + 1")
  set_property(GLOBAL PROPERTY ORV_DISCOVERIES_${target} ${listing})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${listing}")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(tests_file [==[${base}_tests.cmake]==])
if(EXISTS \"\${program}\")
  if(NOT EXISTS \"\${tests_file}\" OR NOT \"\${tests_file}\" IS_NEWER_THAN \"\${program}\"
     OR NOT \"\${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\"
     OR NOT \"\${tests_file}\" IS_NEWER_THAN [==[${orv_test_processes_script}]==])
    set(filter [==[${arg_FILTER}]==])
    set(labels [==[${arg_LABELS}]==])
    set(environment [==[${arg_ENVIRONMENT}]==])
    set(cost ${arg_COST})
    set(processors ${arg_PROCESSORS})
    set(own_process [==[${orv_own_process_suites};${arg_EACH_TEST_IN}]==])
    include([==[${orv_test_processes_script}]==])
  endif()
  include(\"\${tests_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
