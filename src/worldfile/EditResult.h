#pragma once

#include <utility>

#include "worldfile/FileOutcome.h"

// How an edit ended: level.dat replaced by the new world, left unchanged (nothing in the world to
// change, or an answer refused), or a file failure that left it unchanged. A replaced world may
// still carry a failure of a later step, such as removing a working file: the edit stands, and
// the failure is still told.
struct EditResult {
  enum class Kind { replaced, unchanged, failed };

  Kind kind = Kind::unchanged;
  FileOutcome failure;  // failed: what failed; replaced: a later step's failure, if any

  static EditResult replaced(FileOutcome later = FileOutcome::ok()) {
    return {Kind::replaced, std::move(later)};
  }
  static EditResult unchanged() { return {Kind::unchanged, FileOutcome::ok()}; }
  static EditResult failed(FileOutcome failure) {
    assert(!failure.isOk());
    return {Kind::failed, std::move(failure)};
  }
};
