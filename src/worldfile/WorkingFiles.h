#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "worldfile/ByteStream.h"
#include "worldfile/FileOutcome.h"

// Every file the tool touches, all in the folder it was started in.
namespace files {

inline const std::string kWorld = "level.dat";
inline const std::string kStartCopy = "level.dat.copy";
inline const std::string kHealthEdit = "levelhealth.dat";
inline const std::string kGameTypeEdit = "level.dat.gametypechanger";
inline const std::string kCountPass = "level.dat.countfinder";
inline const std::string kBlockPass = "level.dat.USETHISONEMAN";
inline const std::string kItemPass = "level.dat.backup";
// The new world is written here in full before it is renamed over level.dat.
inline const std::string kReplacement = "level.dat.replacing";

}  // namespace files

// Copies level.dat to level.dat.copy and syncs the copy; the number of bytes copied, or why
// not. When level.dat cannot be opened at all, an empty level.dat.copy marks the attempt, but
// a copy that is already there is kept: it may be the only backup of a world the user has
// moved away.
OrFailure<std::uint64_t> makeStartCopy();

// Removes a file by name; a file that is not there is no problem.
void removeFile(const std::string& name);

// The working files of one edit. It makes each of them afresh and removes every one that is
// still there when it goes, however the edit ends, unless the file has become level.dat. The
// editors remove them earlier where their dialogue says so.
//
// level.dat is replaced in two steps: stage() writes the finished world in full next to it and
// syncs it, then commit() renames it over level.dat, so that level.dat is at every instant
// either the old world or the complete new one.
class EditFiles {
 public:
  EditFiles() = default;
  EditFiles(const EditFiles&) = delete;
  EditFiles& operator=(const EditFiles&) = delete;
  ~EditFiles();

  // What a pass does between opening its files and closing them.
  using PassBody = std::function<void(ByteStream& input, ByteStream& output)>;

  // Opens input, creates output as one of this edit's files, runs body on them and closes
  // both. Nothing is created when input cannot be opened.
  FileOutcome runPass(const std::string& input, const std::string& output, const PassBody& body);

  FileOutcome stage(const std::string& finishedFile);
  FileOutcome commit();

  // Removes one of the edit's files now.
  void remove(const std::string& name);

 private:
  OrFailure<ByteStream> create(const std::string& name);
  void forget(const std::string& name);

  std::vector<std::string> owned_;
};
