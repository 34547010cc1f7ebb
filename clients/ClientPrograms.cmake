# Assembling client programs written with the kit (rts86.inc), and embedding them.

# Functions are global, variables of this directory are not: the functions find the
# kit beside their own definition.

# rts86_assemble_client(SOURCE OUTPUT [SYMBOL=VALUE...]): OUTPUT (a .COM or .EXE, as the
# source declares itself) from the NASM SOURCE, at build time, with the symbols defined
# (nasm -D). Appends OUTPUT to RTS86_CLIENT_OUTPUTS.
function(rts86_assemble_client source output)
  set(defines "")
  foreach(symbol ${ARGN})
    list(APPEND defines -D${symbol})
  endforeach()
  get_filename_component(source ${source} ABSOLUTE)
  get_filename_component(directory ${output} DIRECTORY)
  set(kit ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/rts86.inc)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
    COMMAND ${NASM} -f bin -w+error -I ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ ${defines} -o ${output} ${source}
    DEPENDS ${source} ${kit}
    COMMENT "Assembling ${output}"
    VERBATIM)
  set(RTS86_CLIENT_OUTPUTS ${RTS86_CLIENT_OUTPUTS} ${output} PARENT_SCOPE)
endfunction()

# rts86_embed_programs(OUTPUT NAME FILE [NAME FILE...]): a C++ source that defines
# rts86::embeddedPrograms() over the bytes of each FILE, under its NAME.
function(rts86_embed_programs output)
  set(pairs ${ARGN})
  set(files "")
  list(LENGTH pairs count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 1 ${last} 2)
    list(GET pairs ${i} file)
    list(APPEND files ${file})
  endforeach()
  string(REPLACE ";" "|" packed "${pairs}")
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedPrograms.cmake)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DPROGRAMS=${packed} -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Embedding ${files}"
    VERBATIM)
endfunction()
