#pragma once

#include <string>

// Every file the tool touches, by name: those in the folder it was started in, and the suffix of
// the new world staged next to the world it replaces.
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
// Where a folder's lock is a file of its own (Windows), this is its name in the folder.
inline const std::string kLock = "level.dat.lock";

}  // namespace files
