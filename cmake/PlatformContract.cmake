# The platform contract: one table of cases (tests/platform/contract) that each form of the
# platform layer is tested against, by a program of that form's build. zorv_platform_contract
# gives target the cases and the way that form produces what they need (Form-<form>.cpp).
set(ZORV_CONTRACT_DIR ${PROJECT_SOURCE_DIR}/tests/platform/contract)
function(zorv_platform_contract target form)
  target_sources(${target} PRIVATE ${ZORV_CONTRACT_DIR}/PlatformContract.cpp
                                   ${ZORV_CONTRACT_DIR}/ContractRunner.cpp
                                   ${ZORV_CONTRACT_DIR}/Form-${form}.cpp)
  target_include_directories(${target} PRIVATE ${ZORV_CONTRACT_DIR})
  target_link_libraries(${target} PRIVATE zorv_platform)
endfunction()
