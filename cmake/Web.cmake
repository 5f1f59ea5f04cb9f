# The web page: the tool built with Emscripten, and the static site around it.
#
# The build writes the whole site into site/ of the build folder (build/web/site with the web
# preset): index.html, the page's scripts and style, the names list as a script, xterm.js,
# fflate.js and fzstd.js (inflate, deflate and zstd, their minified browser builds) from
# web/node_modules, and the tool as one JavaScript file that carries its WebAssembly inside (a
# separate .wasm file is refused from file://). It works from any static host and straight from the disk, and asks the network
# for nothing. `cpack` packs the same files into a ZIP.

set(ZORV_SITE_DIR ${PROJECT_BINARY_DIR}/site)
set(ZORV_WEB_DIR ${PROJECT_SOURCE_DIR}/web)
set(ZORV_XTERM_DIR ${ZORV_WEB_DIR}/node_modules/@xterm/xterm)
if(NOT EXISTS ${ZORV_XTERM_DIR}/lib/xterm.js)
  message(FATAL_ERROR "xterm.js is missing from ${ZORV_XTERM_DIR}: run scripts/install-deps "
                      "(it runs npm ci in web/)")
endif()
foreach(package fflate fzstd)
  if(NOT EXISTS ${ZORV_WEB_DIR}/node_modules/${package}/umd/index.js)
    message(FATAL_ERROR "${package} is missing from ${ZORV_WEB_DIR}/node_modules: run "
                        "scripts/install-deps (it runs npm ci in web/)")
  endif()
endforeach()

# The tool as a module the page instantiates afresh for each run, with main called by the page
# once the folder's files are in place. Its blocking reads wait for the page's input through
# Asyncify.
set_target_properties(zorv-inventory-editor PROPERTIES OUTPUT_NAME zorv-inventory-editor
                                                       SUFFIX .js)
# Asyncify instruments every function that may be on the stack while the tool waits for the
# page (a typed line, a file of an exported world fetched as it is opened), and with C++
# exceptions it takes that to be nearly every function: the module's code doubles. These never
# are, for they never read standard input nor open a file: the C library's formatting and
# memory, the locale's facets and output streams, the containers, the sorts, and the tool's own
# pure parts (the tag tree, the record, checksums, blocks, words for errors and outcomes, and
# the results every call gives, which only hold and hand over what they are given).
# Standard input's own path (basic_istream, basic_streambuf) stays instrumented.
set(ZORV_ASYNCIFY_NEVER
  "*wchar_t*" "*printf*" "*scanf*" "__floatscan" "dl*" "__cxxabiv1::*"
  "std::__2::locale*" "std::__2::ctype*" "std::__2::codecvt*" "std::__2::collate*"
  "std::__2::messages*" "std::__2::money*" "std::__2::__money*" "std::__2::time_*"
  "std::__2::__time*" "std::__2::num_put*" "std::__2::__num_put*" "std::__2::num_get*"
  "std::__2::__num_get*" "std::__2::ios_base*"
  "std::__2::basic_ios*" "std::__2::basic_ostream*" "std::__2::__stdoutbuf*"
  "std::__2::to_string*" "std::__2::basic_string*" "std::__2::vector*" "std::__2::__tree*"
  "*std::__2::__sort*" "*std::__2::__stable_sort*" "*std::__2::stable_sort*"
  "*std::__2::__inplace_merge*" "*std::__2::__insertion_sort*"
  "tagtree::*" "PlayerRecord::*" "database::crc32c*" "database::Block::*"
  "platform::describeError*" "describe*FileFailure*" "Console::print*" "platform::Result*"
  "std::__2::variant*" "std::__2::__variant_detail*")
list(JOIN ZORV_ASYNCIFY_NEVER "\n" asyncify_never_lines)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/asyncify-never.txt CONTENT "${asyncify_never_lines}\n")
set_property(TARGET zorv-inventory-editor APPEND PROPERTY LINK_DEPENDS
             ${PROJECT_BINARY_DIR}/asyncify-never.txt)
target_link_options(zorv-inventory-editor PRIVATE
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_REMOVE=@${PROJECT_BINARY_DIR}/asyncify-never.txt
  -sMODULARIZE
  -sEXPORT_NAME=createZorvModule
  -sINVOKE_RUN=0
  -sALLOW_MEMORY_GROWTH
  -sENVIRONMENT=web
  -sSINGLE_FILE
  -sWASM_ASYNC_COMPILATION=0
  -sEXPORTED_FUNCTIONS=_main
  -sEXPORTED_RUNTIME_METHODS=FS,ccall)

set(site_sources
  ${ZORV_WEB_DIR}/index.html
  ${ZORV_WEB_DIR}/page.css
  ${ZORV_WEB_DIR}/page.js
  ${ZORV_WEB_DIR}/soft-wrap.js
  ${ZORV_WEB_DIR}/line-discipline.js
  ${ZORV_WEB_DIR}/file-intake.js
  ${ZORV_WEB_DIR}/world-archive.js
  ${ZORV_WEB_DIR}/block-unpacking.js)
set(site_files)
foreach(source IN LISTS site_sources)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${ZORV_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${ZORV_SITE_DIR}/${name}
    DEPENDS ${source} VERBATIM)
  list(APPEND site_files ${ZORV_SITE_DIR}/${name})
endforeach()

# xterm.js without its source-map comment: the map is not shipped, and nothing should ask for it.
add_custom_command(OUTPUT ${ZORV_SITE_DIR}/xterm.js
  COMMAND ${CMAKE_COMMAND} -DFROM=${ZORV_XTERM_DIR}/lib/xterm.js -DTO=${ZORV_SITE_DIR}/xterm.js
          -P ${CMAKE_CURRENT_LIST_DIR}/CopyWithoutSourceMap.cmake
  DEPENDS ${ZORV_XTERM_DIR}/lib/xterm.js ${CMAKE_CURRENT_LIST_DIR}/CopyWithoutSourceMap.cmake
  VERBATIM)
add_custom_command(OUTPUT ${ZORV_SITE_DIR}/xterm.css ${ZORV_SITE_DIR}/xterm-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${ZORV_XTERM_DIR}/css/xterm.css ${ZORV_SITE_DIR}/xterm.css
  COMMAND ${CMAKE_COMMAND} -E copy ${ZORV_XTERM_DIR}/LICENSE ${ZORV_SITE_DIR}/xterm-LICENSE.txt
  DEPENDS ${ZORV_XTERM_DIR}/css/xterm.css ${ZORV_XTERM_DIR}/LICENSE VERBATIM)
# fflate (inflate and deflate: the zip entries of an exported world, and the database's deflated
# blocks) and fzstd (the database's zstd blocks), their minified browser builds, which define the
# globals fflate and fzstd, each with its licence.
foreach(package fflate fzstd)
  set(package_dir ${ZORV_WEB_DIR}/node_modules/${package})
  add_custom_command(OUTPUT ${ZORV_SITE_DIR}/${package}.js ${ZORV_SITE_DIR}/${package}-LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -DFROM=${package_dir}/umd/index.js -DTO=${ZORV_SITE_DIR}/${package}.js
            -P ${CMAKE_CURRENT_LIST_DIR}/CopyWithoutSourceMap.cmake
    COMMAND ${CMAKE_COMMAND} -E copy ${package_dir}/LICENSE ${ZORV_SITE_DIR}/${package}-LICENSE.txt
    DEPENDS ${package_dir}/umd/index.js ${package_dir}/LICENSE
            ${CMAKE_CURRENT_LIST_DIR}/CopyWithoutSourceMap.cmake
    VERBATIM)
  list(APPEND site_files ${ZORV_SITE_DIR}/${package}.js ${ZORV_SITE_DIR}/${package}-LICENSE.txt)
endforeach()
add_custom_command(OUTPUT ${ZORV_SITE_DIR}/zorv-inventory-editor.js
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zorv-inventory-editor>
          ${ZORV_SITE_DIR}/zorv-inventory-editor.js
  DEPENDS zorv-inventory-editor VERBATIM)
# The names list the page shows, written from names.txt (NamesList.cmake), so that it is always
# what the tool's --names prints.
include(${CMAKE_CURRENT_LIST_DIR}/NamesList.cmake)
add_custom_command(OUTPUT ${ZORV_SITE_DIR}/names-list.js
  COMMAND ${CMAKE_COMMAND} -DFROM=${ZORV_NAMES_LIST} -DTO=${ZORV_SITE_DIR}/names-list.js
          -P ${CMAKE_CURRENT_LIST_DIR}/NamesListScript.cmake
  DEPENDS names-list ${ZORV_NAMES_LIST} ${CMAKE_CURRENT_LIST_DIR}/NamesListScript.cmake
  VERBATIM)
list(APPEND site_files ${ZORV_SITE_DIR}/names-list.js)
list(APPEND site_files ${ZORV_SITE_DIR}/xterm.js ${ZORV_SITE_DIR}/xterm.css
     ${ZORV_SITE_DIR}/xterm-LICENSE.txt ${ZORV_SITE_DIR}/fflate.js ${ZORV_SITE_DIR}/fflate-LICENSE.txt
     ${ZORV_SITE_DIR}/zorv-inventory-editor.js)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  add_custom_command(OUTPUT ${ZORV_SITE_DIR}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${ZORV_SITE_DIR}/LICENSE.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE VERBATIM)
  list(APPEND site_files ${ZORV_SITE_DIR}/LICENSE.txt)
endif()
add_custom_target(site ALL DEPENDS ${site_files})

install(FILES ${site_files} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorv-inventory-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZORV Inventory Editor developers")
set(CPACK_PACKAGE_FILE_NAME zorv-inventory-editor-${PROJECT_VERSION}-web)
# Unpacked, the ZIP is one folder with index.html in it.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

# The platform contract against the page's form of the platform layer, on the same in-memory
# file system, as a program for node (scripts/test-web). Not part of the site.
add_executable(zorv-platform-contract ${PROJECT_SOURCE_DIR}/tests/web/PlatformContractMain.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/PlatformContract.cmake)
zorv_platform_contract(zorv-platform-contract web)
set_target_properties(zorv-platform-contract PROPERTIES SUFFIX .js)
# One file, compiled as it loads: this Emscripten's node loader would fetch a separate .wasm
# with a URL that newer node refuses.
target_link_options(zorv-platform-contract PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME
                    -sALLOW_MEMORY_GROWTH -sSINGLE_FILE -sWASM_ASYNC_COMPILATION=0)
