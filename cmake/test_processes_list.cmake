# Run by CTest (cmake/test_processes.cmake): lists a test program's tests
# and writes tests_file, adding each suite's tests as one test that runs
# them in one process. A suite in own_process has each test added alone, as
# has a suite that holds one test (a test alone that skips itself is told as
# skipped; a skip inside a suite's process fails it); the batch of a suite is named
# "Suite.*" and runs exactly the tests listed, so that a filter at discovery
# (such as a test left to another listing) holds in it too.
# In: program, tests_file, filter, labels, environment, cost, processors,
# own_process.

# CTest reads this with the policies of no project.
cmake_policy(PUSH)
cmake_policy(VERSION 3.16)

set(list_args --gtest_list_tests)
if(filter)
  list(APPEND list_args "--gtest_filter=${filter}")
endif()
execute_process(COMMAND "${program}" ${list_args}
                OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors
                RESULT_VARIABLE listed TIMEOUT 60)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${program} failed (${listed}):\n${listing}${listing_errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  # A comment tells a parameter's value: not part of the name.
  string(REGEX REPLACE " +#.*" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      set(suite "")
    else()
      list(APPEND suites "${suite}")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      set(tests_${key} "")
    endif()
  elseif(suite AND line MATCHES "^  ([^ ]+)$")
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_")
      list(APPEND tests_${key} "${suite}.${test}")
    endif()
  endif()
endforeach()

set(out "")
# A macro's parameters are no variables: each is named apart from the
# loop's own, and read as ${...}.
macro(add_one name filter_list size)
  math(EXPR one_cost "${cost} + ${size}")
  string(APPEND out "add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${filter_list}]==])\n"
                    "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${labels}]==]"
                    " COST ${one_cost} PROCESSORS ${processors}")
  if(environment)
    string(APPEND out " ENVIRONMENT [==[${environment}]==]")
  endif()
  # A test that skips itself is told as skipped, by its name. A suite's
  # process cannot tell one skip among its tests apart, and would pass it as
  # run: a skip there fails the batch, whose suite belongs in
  # orv_own_process_suites (cmake/test_processes.cmake).
  if(${size} EQUAL 1)
    string(APPEND out " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  else()
    string(APPEND out " FAIL_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  endif()
  string(APPEND out ")\n")
endmacro()
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH tests_${key} count)
  if(count EQUAL 0)
    continue()
  endif()
  # A parameterized suite is named for its prefix, "Games/Table": the list
  # of suites needing a fresh process names the suite itself.
  string(REGEX REPLACE "^.*/" "" plain "${suite}")
  if(count EQUAL 1 OR plain IN_LIST own_process)
    foreach(test IN LISTS tests_${key})
      add_one("${test}" "${test}" 1)
    endforeach()
  else()
    string(REPLACE ";" ":" joined "${tests_${key}}")
    add_one("${suite}.*" "${joined}" ${count})
  endif()
endforeach()
file(WRITE "${tests_file}" "${out}")
cmake_policy(POP)
