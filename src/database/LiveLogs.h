#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/Entry.h"
#include "database/Manifest.h"
#include "worldfile/FileOutcome.h"

// The logs a database replays when it is opened: every NNNNNN.log numbered at or above the
// MANIFEST's log number, and its previous log number's, in the order of their numbers.
namespace database {

// The names of the database's files, as the folder lists them now.
FileResult<std::vector<std::string>> namesInDatabase(const std::string& folder);

// The numbers of the live logs among names, in replay order.
std::vector<std::uint64_t> liveLogs(const std::vector<std::string>& names,
                                    const DatabaseVersion& version);

// The numbers of the live logs, in replay order, as the folder lists them now.
FileResult<std::vector<std::uint64_t>> liveLogsIn(const std::string& folder,
                                                  const DatabaseVersion& version);

// The entries the filter is after in the logs of those numbers (live logs, in replay order),
// in replay order.
FileResult<std::vector<Entry>> entriesInLogs(const std::string& folder,
                                             const std::vector<std::uint64_t>& logs,
                                             const KeyFilter& filter);

// The highest sequence number of any write: the MANIFEST's last one, or the last one of a batch
// in the logs of those numbers (live logs, in replay order).
FileResult<std::uint64_t> highestSequenceInLogs(const std::string& folder,
                                                const DatabaseVersion& version,
                                                const std::vector<std::uint64_t>& logs);

// The same, of the live logs as the folder lists them now: for a write, which must see the
// folder as it is.
FileResult<std::uint64_t> highestSequenceIn(const std::string& folder,
                                            const DatabaseVersion& version);

}  // namespace database
