#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "worldfile/ByteStream.h"
#include "worldfile/FileOutcome.h"

// The world as the run loaded it: what the edits keep of the file, where it really is, and the
// start copy level.dat.copy, which must be on the disk before level.dat is ever replaced.
class LoadedWorld {
 public:
  LoadedWorld(std::uint64_t size, platform::FileFacts facts, std::string path,
              ByteStream startCopy);
  LoadedWorld(LoadedWorld&&) = default;
  LoadedWorld& operator=(LoadedWorld&&) = delete;
  ~LoadedWorld();

  std::uint64_t size() const { return size_; }
  // The world file's permission bits and owner, which every file the tool makes is given.
  const platform::FileFacts& facts() const { return facts_; }
  // level.dat, or the file it links to.
  const std::string& path() const { return path_; }

  // Syncs the start copy to the disk the first time it is called, and tells how that went;
  // later calls have nothing left to do.
  FileOutcome syncStartCopy();
  // Removes the level.dat.copy this run made; it is then not synced at all.
  FileOutcome removeStartCopy();

 private:
  std::uint64_t size_;
  platform::FileFacts facts_;
  std::string path_;
  std::optional<ByteStream> startCopy_;  // open until it has been synced
};

// Copies level.dat to level.dat.copy, or says why not. The copy is written out at once but
// only synced by LoadedWorld::syncStartCopy; until it is whole an interrupt removes it, and a
// copy that can't be written whole is removed, as part of a world is no way back. When
// level.dat is not there (ENOENT), an empty level.dat.copy marks the attempt, but a copy that is
// already there is kept: it may be the only backup of a world the user has moved away. A
// level.dat that is there but can't be opened marks nothing. A level.dat that
// is no plain file (a folder, a FIFO, a device) is refused before anything opens it, and no file
// is made.
FileResult<LoadedWorld> makeStartCopy();
