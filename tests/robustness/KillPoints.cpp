/*
 * Pairs edits with groups of system calls to make test cases, and picks from a traced run the
 * calls to stop at. One table of kinds drives both: its entries are copied into the cases, and a
 * case's entry later filters the trace.
 */
#include "KillPoints.h"

const std::vector<KillPointKind>& killPointKinds() {
  static const std::vector<KillPointKind> kinds = {
      {"Open", kOpenCalls, KillSelection::folderFiles},
      {"Write", {"write", "writev", "pwrite64"}, KillSelection::spread},
      {"KernelCopy", {"copy_file_range"}, KillSelection::every},
      {"Fsync", kSyncCalls, KillSelection::every},
      {"Link", kLinkCalls, KillSelection::every},
      {"Rename", kRenameCalls, KillSelection::every},
      {"Unlink", {"unlink", "unlinkat"}, KillSelection::every},
  };
  return kinds;
}

std::vector<KillCase> killCases(const std::vector<std::string>& pathNames) {
  std::vector<KillCase> cases;
  // Two edits with the seven kinds give 14 cases, grouped by edit.
  for (const std::string& path : pathNames) {
    for (const KillPointKind& kind : killPointKinds()) {
      cases.push_back({path, kind});
    }
  }
  return cases;
}

std::ostream& operator<<(std::ostream& out, const KillCase& killCase) {
  return out << killCase.pathName << " stopped at " << killCase.kind.label;
}

std::vector<TracedCall> killPointsAmong(const std::vector<TracedCall>& calls,
                                        const KillPointKind& kind, std::size_t spreadCount) {
  std::vector<TracedCall> points;
  for (const TracedCall& call : calls) {
    // Only folderFiles drops calls that have no file.
    if (isOneOf(call.name, kind.syscalls) &&
        (kind.selection != KillSelection::folderFiles || !call.file.empty())) {
      points.push_back(call);
    }
  }
  // Spreading comes after the filter, so spreadCount is spent on matching calls alone.
  return kind.selection == KillSelection::spread ? spreadOver(points, spreadCount) : points;
}
