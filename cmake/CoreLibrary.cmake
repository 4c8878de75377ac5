# morvane_core_library(<area> [DEPS <targets>...]): one static library per core folder, built
# from every .cpp in it, with every .js in it embedded as morvane::<area>::scripts::<stem>.
function(morvane_core_library area)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB scripts CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.js)
  set(target morvane_${area})
  if(NOT sources)  # a folder whose first source is still to come
    set(sources ${MORVANE_GENERATED_DIR}/empty_${area}.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${MORVANE_GENERATED_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(scripts)
    morvane_embed_text(${target} morvane::${area}::scripts ${scripts})
  endif()
endfunction()
