#pragma once

#include <string>
#include <vector>

#include "PlatformContract.h"

// Runs cases of the contract without a test framework, for the forms whose builds have none
// (the Windows check under wine, the web module in node), each in a folder of its own in the
// current folder, and prints a line for each:
//   ok   <name>
//   FAIL <name>: <what failed>     (one line for each check that failed)
//   skip <name>: <why>
// then, last, "<title>: N passed, N failed, N skipped". Only the cases named in only run, or
// every one when it is empty. Returns the exit code: 0 when none failed.
namespace contract {

int runCases(const std::string& title, const std::vector<Case>& cases,
             const std::vector<std::string>& only);

}  // namespace contract
