# Writes OUT, a C++ table of every file under content/ (name and text), so the native and the
# browser builds carry the same content files inside the program. Run by the build whenever a
# content file changes: cmake -DCONTENT_DIR=... -DOUT=... -P embedcontent.cmake
file(GLOB files RELATIVE "${CONTENT_DIR}" "${CONTENT_DIR}/*")
list(SORT files)
set(body "// Written by cmake/embedcontent.cmake from content/: edit those files, not this one.\n")
string(APPEND body "#include \"content/embeddedfiles.h\"\n\nnamespace content {\n\nnamespace {\n")
string(APPEND body "constexpr EmbeddedFile kFiles[] = {\n")
foreach(f IN LISTS files)
  file(READ "${CONTENT_DIR}/${f}" text)
  string(APPEND body "    {\"${f}\", R\"hoofshotcontent(${text})hoofshotcontent\"},\n")
endforeach()
string(APPEND body "};\n}  // namespace\n\nstd::span<const EmbeddedFile> embedded_files() {\n    return kFiles;\n}\n\n}  // namespace content\n")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
