# vyn_embed(<target> <file> <symbol>): compiles a file's bytes into the target, reached as
# QByteArray vyn::<symbol>(). Stored layouts travel inside the program this way. Used by the
# tree and installed with the package, so applications embed their layouts the same way.
set(VYN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(vyn_embed target file symbol)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol} -P ${VYN_EMBED_SCRIPT}
    DEPENDS ${file} ${VYN_EMBED_SCRIPT}
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${out})
endfunction()
