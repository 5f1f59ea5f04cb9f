#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "worldfile/ByteStream.h"
#include "worldfile/FileOutcome.h"
#include "worldfile/Platform.h"

// Every file the tool touches, all in the folder it was started in.
namespace files {

inline const std::string kWorld = "level.dat";
inline const std::string kStartCopy = "level.dat.copy";
inline const std::string kHealthEdit = "levelhealth.dat";
inline const std::string kGameTypeEdit = "level.dat.gametypechanger";
inline const std::string kCountPass = "level.dat.countfinder";
inline const std::string kBlockPass = "level.dat.USETHISONEMAN";
inline const std::string kItemPass = "level.dat.backup";
// The new world is staged under this name next to level.dat (next to the file level.dat links
// to, when it is a link) before it is renamed over it.
inline const std::string kStagedSuffix = ".replacing";

}  // namespace files

// The world as the run loaded it: what the edits keep of the file, where it really is, and the
// start copy level.dat.copy, which must be on the disk before level.dat is ever replaced.
class LoadedWorld {
 public:
  LoadedWorld(std::uint64_t size, platform::FileFacts facts, std::string path,
              ByteStream startCopy);

  std::uint64_t size() const { return size_; }
  // The world file's permission bits and owner, which every file the tool makes is given.
  const platform::FileFacts& facts() const { return facts_; }
  // level.dat, or the file it links to.
  const std::string& path() const { return path_; }

  // Syncs the start copy to the disk the first time it is called, and tells how that went;
  // later calls have nothing left to do.
  FileOutcome syncStartCopy();
  // Removes level.dat.copy; it is then not synced at all.
  void removeStartCopy();

 private:
  std::uint64_t size_;
  platform::FileFacts facts_;
  std::string path_;
  std::optional<ByteStream> startCopy_;  // open until it has been synced
};

// Copies level.dat to level.dat.copy, or says why not. The copy is written out at once but
// only synced by LoadedWorld::syncStartCopy. When level.dat cannot be opened at all, an empty
// level.dat.copy marks the attempt, but a copy that is already there is kept: it may be the
// only backup of a world the user has moved away.
OrFailure<LoadedWorld> makeStartCopy();

// The working files of one edit. It makes each of them afresh, and removes every one that is
// still there when it goes, however the edit ends, an interrupt included. The editors remove
// them earlier where their dialogue says so.
class EditFiles {
 public:
  // finishedFile is the working file that will become the new level.dat.
  EditFiles(LoadedWorld& world, std::string finishedFile);
  EditFiles(const EditFiles&) = delete;
  EditFiles& operator=(const EditFiles&) = delete;
  ~EditFiles();

  // What a pass does between opening its files and closing them.
  using PassBody = std::function<void(ByteStream& input, ByteStream& output)>;

  // Opens input, creates output as one of this edit's files, runs body on them and closes
  // both; the finished file is synced to the disk before it is closed. Nothing is created
  // when input cannot be opened.
  FileOutcome runPass(const std::string& input, const std::string& output, const PassBody& body);
  // A pass that changes nothing: output holds the same bytes as input. Unless it is the finished
  // file, it is a second name of input where the file system has them (nothing is copied, and
  // nothing ever writes to either); else a plain copy, made in the kernel where the system can.
  FileOutcome copyPass(const std::string& input, const std::string& output);

  // Puts the finished file in place of level.dat so that level.dat is at every instant either
  // the old world or the complete new one: the finished file is given a second name next to
  // level.dat (or copied there where the file system has no such names), the start copy is
  // synced, the new world is renamed over level.dat and the folder synced.
  FileOutcome replaceWorld();

  // Removes one of the edit's files now.
  void remove(const std::string& name);
  // Removes all of them now.
  void removeAll();

 private:
  struct Owned {
    std::string name;
    int cleanupSlot;  // in the table of files an interrupt removes
  };

  OrFailure<ByteStream> create(const std::string& name);
  void own(const std::string& name);
  void disown(const std::string& name);
  // Makes output a second name of input, else a copy of it, synced when syncCopy says so.
  FileOutcome secondNameOrCopy(const std::string& input, const std::string& output, bool syncCopy);

  LoadedWorld& world_;
  std::string finishedFile_;
  std::vector<Owned> owned_;
};
