#pragma once

#include <utility>

#include "worldfile/FileOutcome.h"

// How an edit that did not fail ended: level.dat replaced by the new world, or left unchanged
// (nothing in the world to change, or an answer refused). Either may still carry a failure of
// a later step, such as removing a working file: the ending stands, and the failure is still
// told. A replaced world whose folder could not be synced after the rename is the new world
// all the same, less safe from a power cut for a while.
struct EditEnd {
  bool worldReplaced = false;
  FileOutcome later;           // a later step's failure
  FileOutcome unsyncedFolder;  // replaced: the folder sync after the rename, when it failed
};

// An edit's ending, or the file failure that left level.dat unchanged.
using EditResult = FileResult<EditEnd>;

inline EditResult worldReplaced(FileOutcome later = {}, FileOutcome unsyncedFolder = {}) {
  return EditEnd{true, std::move(later), std::move(unsyncedFolder)};
}
inline EditResult worldUnchanged(FileOutcome later = {}) {
  return EditEnd{false, std::move(later), {}};
}

inline bool replacedTheWorld(const EditResult& result) {
  return result.ok() && result.value().worldReplaced;
}
inline bool leftTheWorldUnchanged(const EditResult& result) {
  return result.ok() && !result.value().worldReplaced;
}
