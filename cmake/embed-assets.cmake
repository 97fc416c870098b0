# Writes OUTPUT: a C++ source holding every file of ASSETS_DIR as a byte array
# and the tree that maps each file name to its bytes. Run with cmake -P.
file(GLOB files LIST_DIRECTORIES false RELATIVE "${ASSETS_DIR}" "${ASSETS_DIR}/*")
list(SORT files)
set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS files)
  file(READ "${ASSETS_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # One line per 32 bytes keeps the generated file readable for the compiler.
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "static const unsigned char file${index}[] = {\n${bytes}0};\n")
  string(APPEND entries "        {\"${name}\", {reinterpret_cast<const char*>(file${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(text "// Generated from launcher/assets/ by cmake/embed-assets.cmake; do not edit.
#include \"assets.hpp\"

namespace {
${arrays}} // namespace

const launcher::AssetTree& launcher::embeddedAssets() {
    static const AssetTree tree = {
${entries}    };
    return tree;
}
")
file(WRITE "${OUTPUT}" "${text}")
