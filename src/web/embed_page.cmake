# Writes the page's files (HTML, CSS, script) into a C++ source as byte
# arrays, so that the program serves them with nothing to install beside
# it.  Byte arrays rather than string literals: the sources are compiled
# with -fexec-charset=CP932, which would re-encode the page's UTF-8 text.
#   cmake -DOUTPUT=PageAssets.cpp -DPAGE_DIR=src/web/page -DFILES=index.html,app.css,app.js -P embed_page.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(code "// Generated from ${PAGE_DIR} by embed_page.cmake: do not edit.\n#include \"web/PageAssets.h\"\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(file IN LISTS FILES)
  file(READ "${PAGE_DIR}/${file}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR bytes "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" hex "${hex}")
  string(APPEND code "const unsigned char asset_${index}[] = {\n${hex}\n};\n")
  string(APPEND table "    {\"/${file}\", asset_${index}, ${bytes}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND code "} // namespace\n\nconst PageAsset PAGE_ASSETS[] = {\n${table}};\nconst int PAGE_ASSET_COUNT = ${index};\n")
file(WRITE "${OUTPUT}.new" "${code}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
