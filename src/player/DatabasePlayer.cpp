/*
 * Finds the players in a world's database and writes an edited one back. findPlayers parses each
 * record it takes into a candidate; a DatabasePlayer takes over one that parsed, lends its record
 * to the editors, and writeBack stores the result under the same key.
 */
#include "player/DatabasePlayer.h"

#include <utility>

#include "player/KeptRecord.h"

namespace {

// The key of the player of the device that saved the world.
constexpr std::string_view kLocalPlayer = "~local_player";
// The keys of the players of a world played on a server.
constexpr std::string_view kServerPlayers = "player_server_";

PlayerCandidate candidateOf(database::Record found) {
  tagtree::Parsed parsed = tagtree::parse(found.value);
  // A value that does not parse still becomes a candidate, with its key and bytes, so one
  // unreadable player does not hide the others.
  if (!parsed.ok()) {
    return {std::move(found.key), std::move(found.value), parsed.failure()};
  }
  return {std::move(found.key), std::move(found.value), PlayerRecord(std::move(parsed.value()))};
}

}  // namespace

FileResult<std::vector<PlayerCandidate>> findPlayers(const database::WorldDatabase& database) {
  FileResult<std::optional<database::Record>> local = database.find(kLocalPlayer);
  if (!local.ok()) {
    return local.failure();
  }
  std::vector<PlayerCandidate> players;
  if (local.value()) {
    players.push_back(candidateOf(std::move(*local.value())));
    return players;
  }
  FileResult<std::vector<database::Record>> servers = database.findWithPrefix(kServerPlayers);
  if (!servers.ok()) {
    return servers.failure();
  }
  for (database::Record& server : servers.value()) {
    players.push_back(candidateOf(std::move(server)));
  }
  return players;
}

// Holds database by reference, so it must outlive this object.
DatabasePlayer::DatabasePlayer(const database::WorldDatabase& database, PlayerCandidate found,
                               platform::FileFacts facts)
    : database_(database),
      key_(std::move(found.key)),
      found_(std::move(found.value)),
      record_(std::move(found.record.value())),
      facts_(facts) {}

FileOutcome DatabasePlayer::writeBack() {
  // The copy comes first: if it fails, the database is not written. Edits change record_ and leave
  // found_ alone, so the copy holds the bytes as found.
  if (FileOutcome kept = keepRecordAsFound(found_, facts_); !kept.ok()) {
    return kept.failure();
  }
  const std::vector<std::uint8_t> bytes = record_.bytes();
  FileResult<std::string> written = database::writeRecord(database_, key_, bytes);
  return written.ok() ? FileOutcome() : written.failure();
}
