# Read by cpack as it starts: the Debian package's dependencies are those
# dpkg-shlibdeps finds for the programs' libraries, after the ones the
# project names (CPACK_DEBIAN_PACKAGE_DEPENDS).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(ORV_SHLIBDEPS dpkg-shlibdeps REQUIRED)
# dpkg-shlibdeps reads the source package's control file from where it runs.
set(orv_shlibdeps_dir "${CPACK_PACKAGE_DIRECTORY}/_shlibdeps")
file(REMOVE_RECURSE "${orv_shlibdeps_dir}")
file(WRITE "${orv_shlibdeps_dir}/debian/control" "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${ORV_SHLIBDEPS} --ignore-missing-info -O ${ORV_PACKAGED_PROGRAMS}
                WORKING_DIRECTORY "${orv_shlibdeps_dir}"
                OUTPUT_VARIABLE orv_shlibdeps OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_VARIABLE orv_shlibdeps_error
                RESULT_VARIABLE orv_shlibdeps_result)
file(REMOVE_RECURSE "${orv_shlibdeps_dir}")
if(NOT orv_shlibdeps_result EQUAL 0 OR NOT orv_shlibdeps MATCHES "Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps ${ORV_PACKAGED_PROGRAMS}: ${orv_shlibdeps_error}")
endif()
string(REGEX REPLACE "^.*Depends=" "" orv_shlibdeps "${orv_shlibdeps}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${orv_shlibdeps}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
