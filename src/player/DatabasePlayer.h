#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/WorldDatabase.h"
#include "platform/FileSystem.h"
#include "record/PlayerRecord.h"
#include "worldfile/FileOutcome.h"

// The folder beside level.dat where the game has kept its players since about 2014.
namespace files {
inline const std::string kDatabase = "db";
}  // namespace files

// What the DONE! screens of an edit in the database add: the world goes back to the device as a
// whole folder, for the new log in db is the edit.
inline constexpr std::string_view kCopyTheFolderBack =
    "Copy the world's whole folder back to your device: level.dat and the new files in db. \n";

// One player record of a world's database, as found there.
struct PlayerCandidate {
  std::string key;
  std::vector<std::uint8_t> value;
  platform::Result<PlayerRecord, tagtree::ParseFailure> record;  // or why the value is no tag file
};

// The players a world's database holds that this tool can edit: "~local_player" alone when it
// is there (the player of the device that saved the world), else every "player_server_" one in
// key order. Empty when the database holds no player at all.
FileResult<std::vector<PlayerCandidate>> findPlayers(const database::WorldDatabase& database);

// The chosen player of a world that keeps its players in its database: the record as found and
// as the editors change it, and how it goes back into the database.
class DatabasePlayer {
 public:
  // found has a record. facts are the permission bits and owner of the files it makes.
  DatabasePlayer(const database::WorldDatabase& database, PlayerCandidate found,
                 platform::FileFacts facts);

  const std::string& key() const { return key_; }
  PlayerRecord& record() { return record_; }
  const PlayerRecord& record() const { return record_; }

  // Keeps the record as found beside level.dat (player.copy, an earlier one kept under a
  // number), then writes the record as it is now into the database the way the database writes
  // a change itself: a new log file, with no file the database already has touched.
  FileOutcome writeBack();

 private:
  const database::WorldDatabase& database_;
  std::string key_;
  std::vector<std::uint8_t> found_;
  PlayerRecord record_;
  platform::FileFacts facts_;
};
