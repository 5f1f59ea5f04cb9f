# The Windows build: the platform check and a ZIP for players.
#
# `cpack` packs zorv-inventory-editor.exe at the top of the ZIP, with a plain-text README, the
# licence and the names list beside it; the list also as "Hippos Are Pooping NOW.txt", the file
# the tool's refusal of an unknown name sends the player to. The check exercises every call of
# the Windows platform files; it is built here and run under wine by scripts/test-windows, and
# it is not packed.

install(TARGETS zorv-inventory-editor RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
include(${CMAKE_CURRENT_LIST_DIR}/NamesList.cmake)
install(FILES ${ZORV_NAMES_LIST} DESTINATION .)
install(FILES ${ZORV_NAMES_LIST} DESTINATION . RENAME "Hippos Are Pooping NOW.txt")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorv-inventory-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZORV Inventory Editor developers")
set(CPACK_PACKAGE_FILE_NAME zorv-inventory-editor-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

add_executable(zorv-platform-check tools/platformcheck/platform_check.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/PlatformContract.cmake)
zorv_platform_contract(zorv-platform-check win32)
zorv_harden(zorv-platform-check)
