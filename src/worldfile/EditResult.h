#pragma once

#include <utility>

#include "worldfile/FileOutcome.h"

// How an edit ended: level.dat replaced by the new world, left unchanged (nothing in the world to
// change, or an answer refused), or a file failure that left it unchanged. A replaced or
// unchanged world may still carry a failure of a later step, such as removing a working file:
// the outcome stands, and the failure is still told. A replaced world whose folder could not be
// synced after the rename is the new world all the same, less safe from a power cut for a while.
struct EditResult {
  enum class Kind { replaced, unchanged, failed };

  Kind kind = Kind::unchanged;
  FileOutcome failure;         // failed: what failed; replaced, unchanged: a later step's failure
  FileOutcome unsyncedFolder;  // replaced: the folder sync after the rename, when it failed

  static EditResult replaced(FileOutcome later = FileOutcome::ok(),
                             FileOutcome unsyncedFolder = FileOutcome::ok()) {
    return {Kind::replaced, std::move(later), std::move(unsyncedFolder)};
  }
  static EditResult unchanged(FileOutcome later = FileOutcome::ok()) {
    return {Kind::unchanged, std::move(later), FileOutcome::ok()};
  }
  static EditResult failed(FileOutcome failure) {
    assert(!failure.isOk());
    return {Kind::failed, std::move(failure), FileOutcome::ok()};
  }
};
