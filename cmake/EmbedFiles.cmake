# morvane_embed_text(<target> <symbol> <file>...): compiles each text file into a
# `std::string_view <symbol>_<stem>` constant so page scripts stay real .js files.
function(morvane_embed_text target namespace)
  set(out_dir ${MORVANE_GENERATED_DIR}/embedded/${target})
  file(MAKE_DIRECTORY ${out_dir})
  foreach(src IN LISTS ARGN)
    get_filename_component(stem ${src} NAME_WE)
    string(MAKE_C_IDENTIFIER ${stem} ident)
    set(out ${out_dir}/${ident}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND morvane_embed_text_tool ${namespace} ${ident} ${CMAKE_CURRENT_SOURCE_DIR}/${src} ${out}
      DEPENDS morvane_embed_text_tool ${CMAKE_CURRENT_SOURCE_DIR}/${src}
      COMMENT "Embedding ${src}")
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()
