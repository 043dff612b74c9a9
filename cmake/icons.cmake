# The game's emblem as PNG icons, drawn at build time by hoofshot-emblem (tools/emblem/): no
# picture files in the repository and no graphics context at build time.

# Adds the rule that draws `out`, SIZE × SIZE pixels (FORM: "maskable" or empty), with `tool`.
function(hoofshot_emblem_png tool out size form)
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${tool} ${size} ${out} ${form}
    DEPENDS ${tool}
    COMMENT "Drawing the emblem at ${size} pixels ${form}"
    VERBATIM)
endfunction()

# The browser build's icons, the ones its manifest names: icons/icon-192.png, icons/icon-512.png
# and icons/icon-maskable-512.png. That build's compiler makes WebAssembly, so the tool is built
# for this machine with its own compiler and Debian's stb.
function(hoofshot_web_icons)
  find_program(HOOFSHOT_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_path(HOOFSHOT_HOST_STB stb_image_write.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(sources ${CMAKE_SOURCE_DIR}/tools/emblem/emblem.cpp ${CMAKE_SOURCE_DIR}/tools/emblem/main.cpp)
  set(tool ${CMAKE_BINARY_DIR}/host/hoofshot-emblem)
  add_custom_command(OUTPUT ${tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${HOOFSHOT_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -I${CMAKE_SOURCE_DIR}
      -I${HOOFSHOT_HOST_STB} ${sources} -lstb -o ${tool}
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/tools/emblem/emblem.h
    COMMENT "Building hoofshot-emblem for this machine"
    VERBATIM)
  set(icons ${CMAKE_BINARY_DIR}/icons/icon-192.png ${CMAKE_BINARY_DIR}/icons/icon-512.png
    ${CMAKE_BINARY_DIR}/icons/icon-maskable-512.png)
  hoofshot_emblem_png(${tool} ${CMAKE_BINARY_DIR}/icons/icon-192.png 192 "")
  hoofshot_emblem_png(${tool} ${CMAKE_BINARY_DIR}/icons/icon-512.png 512 "")
  hoofshot_emblem_png(${tool} ${CMAKE_BINARY_DIR}/icons/icon-maskable-512.png 512 maskable)
  add_custom_target(hoofshot_web_icons ALL DEPENDS ${icons})
endfunction()
