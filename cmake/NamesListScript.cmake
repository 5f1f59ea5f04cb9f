# cmake -DFROM=<names.txt> -DTO=<names-list.js> -P NamesListScript.cmake
# Writes the names list as a script for the web page, which can read no file beside it from
# file:// (and may not ask for one): the text of names.txt, unchanged, as one string.
file(READ "${FROM}" text)
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REPLACE "\n" "\\n" text "${text}")
file(WRITE "${TO}"
  "// The names the tool takes, as `zorv-inventory-editor --names` prints them: names.txt, which\n"
  "// the build writes from the tool's own name table.\n"
  "window.zorvNamesList = \"${text}\";\n")
