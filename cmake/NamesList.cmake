# names.txt: the list of the block and item names the inventory editor takes, as --names prints
# it, for the packages to hold beside the tool. The build writes it with make-names-list from
# the tool's own name table, so that it can't drift from what the tool takes; the target
# names-list is part of every build. Sets ZORV_NAMES_LIST to its path.
#
# A cross build can't run the make-names-list it builds. It builds one for the machine that
# builds, in a build of this project of its own in host-tools/, with that machine's compiler.

set(ZORV_NAMES_LIST ${PROJECT_BINARY_DIR}/names.txt)

if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(ZORV_HOST_TOOLS ${PROJECT_BINARY_DIR}/host-tools)
  ExternalProject_Add(host-make-names-list
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${ZORV_HOST_TOOLS}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DZORV_BUILD_TESTS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target make-names-list
    # The host build knows best whether its sources changed.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${ZORV_HOST_TOOLS}/make-names-list
    INSTALL_COMMAND "")
  set(generator ${ZORV_HOST_TOOLS}/make-names-list)
  set(generator_target host-make-names-list)
else()
  set(generator $<TARGET_FILE:make-names-list>)
  set(generator_target make-names-list)
endif()

add_custom_command(OUTPUT ${ZORV_NAMES_LIST}
                   COMMAND ${generator} ${ZORV_NAMES_LIST}
                   DEPENDS ${generator}
                   COMMENT "Writing names.txt, the names list")
add_custom_target(names-list ALL DEPENDS ${ZORV_NAMES_LIST})
add_dependencies(names-list ${generator_target})
