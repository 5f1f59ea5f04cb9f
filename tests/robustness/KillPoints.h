#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "SyscallTrace.h"

// The moments the crash and interrupt tests stop the tool at: its calls, by kind. Every call
// that makes, names, copies, removes or syncs a file is one; of the writes, which a world of
// several buffers makes many of, a spread.

enum class KillSelection {
  every,
  spread,       // a given number of them, spread evenly from the first to the last
  folderFiles,  // every call on a file of the tool's folder, not the ones loading libraries
};

struct KillPointKind {
  std::string label;
  std::vector<std::string> syscalls;  // under each name the C library may use for it
  KillSelection selection;
};

const std::vector<KillPointKind>& killPointKinds();

// Of calls, a trace of the kind's syscalls, the ones that are kill points; spreadCount of them
// for a kind that is spread.
std::vector<TracedCall> killPointsAmong(const std::vector<TracedCall>& calls,
                                        const KillPointKind& kind, std::size_t spreadCount);

// One edit stopped at the kill points of one kind: a case of the crash and interrupt tests.
struct KillCase {
  std::string pathName;  // an edit of EditPaths.h
  KillPointKind kind;
};

// Each of the edits with each kind of kill point.
std::vector<KillCase> killCases(const std::vector<std::string>& pathNames);

std::ostream& operator<<(std::ostream& out, const KillCase& killCase);

// For INSTANTIATE_TEST_SUITE_P: names a case after its edit and its kind.
struct KillCaseName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return info.param.pathName + "_" + info.param.kind.label;
  }
};
