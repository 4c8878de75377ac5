# Refuses, at configure time, a service address the app would refuse at every start: a small
# program built from the app's own check runs on the configured value.
function(morvane_check_service_address address)
  file(SHA256 ${PROJECT_SOURCE_DIR}/src/config/service_address.cpp rule)
  if(DEFINED CACHE{MORVANE_SERVICE_URL_ACCEPTED} AND MORVANE_SERVICE_URL_ACCEPTED STREQUAL "${rule} ${address}")
    return()  # this address passed this rule before
  endif()
  set(dir ${CMAKE_BINARY_DIR}/service-address-check)
  file(WRITE ${dir}/address "${address}")
  try_run(run_result compile_result ${dir}/build
    SOURCES ${PROJECT_SOURCE_DIR}/tools/check_service_address.cpp
            ${PROJECT_SOURCE_DIR}/src/config/service_address.cpp
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/src"
    LINK_LIBRARIES Boost::url
    CXX_STANDARD 23
    CXX_STANDARD_REQUIRED ON
    COMPILE_OUTPUT_VARIABLE compile_output
    RUN_OUTPUT_VARIABLE run_output
    ARGS ${dir}/address)
  if(NOT compile_result)
    message(FATAL_ERROR "Could not build the service address check:\n${compile_output}")
  endif()
  if(NOT run_result EQUAL 0)
    string(STRIP "${run_output}" run_output)
    message(FATAL_ERROR "MORVANE_SERVICE_URL is refused by the app: ${run_output}")
  endif()
  set(MORVANE_SERVICE_URL_ACCEPTED "${rule} ${address}" CACHE INTERNAL "The rule and the address it last accepted")
endfunction()
