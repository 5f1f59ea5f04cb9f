#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "worldfile/FileStatus.h"

class Console;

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

// Copies level.dat to level.dat.copy and returns the number of bytes copied. On failure the
// reason has been shown and nothing is returned.
std::optional<std::uint64_t> makeStartCopy(Console& console);

FileStatus copyFile(const std::string& from, const std::string& to);

// Puts a new world in place of level.dat so that level.dat is at every instant either the
// old world or the complete new one. prepare() writes and syncs the new bytes next to it;
// commit() renames them over level.dat. A replacement that is never committed removes what
// it prepared.
class WorldReplacement {
 public:
  WorldReplacement() = default;
  WorldReplacement(const WorldReplacement&) = delete;
  WorldReplacement& operator=(const WorldReplacement&) = delete;
  ~WorldReplacement();

  FileStatus prepare(const std::string& workingFile);
  FileStatus commit();

 private:
  bool prepared_ = false;
};

// prepare() and commit() in one go.
FileStatus replaceWorldFile(const std::string& workingFile);

// Removes a file by name; a file that is not there is no problem.
void removeFile(const std::string& name);
