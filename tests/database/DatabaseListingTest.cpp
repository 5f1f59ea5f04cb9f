// How often a whole health edit of a database world lists the database's folder, seen by
// strace: once while the database is opened and the player found, whichever way the player is
// found (the tool holds the database's lock all the while, so the listing stays true), and
// afresh by the writer before it numbers the new log.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "DatabaseSamples.h"
#include "SamplePlayerRecord.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"

namespace {

using Calls = std::vector<TracedCall>;

// A listing of db ends with the read of its entries that gives none.
bool endsAListing(const TracedCall& call) {
  return call.name == "getdents64" && call.path == "db" && call.result == 0;
}

bool opens(const TracedCall& call, bool (*isTheFile)(const std::string&)) {
  return isOneOf(call.name, kOpenCalls) && isTheFile(call.path);
}

// The record as found, kept beside level.dat once the player is found and before the writer
// starts.
bool isTheKeptRecord(const std::string& path) {
  return path == "player.copy";
}

bool isTheNewLogsTemporaryFile(const std::string& path) {
  return path.size() > 6 && path.compare(path.size() - 6, 6, ".dbtmp") == 0;
}

long listingsBetween(Calls::const_iterator from, Calls::const_iterator to) {
  return std::count_if(from, to, endsAListing);
}

struct PlayerKept {
  std::string name;
  std::string key;
};

std::ostream& operator<<(std::ostream& out, const PlayerKept& kept) {
  return out << kept.key;
}

class DatabaseListingTest : public ::testing::TestWithParam<PlayerKept> {};

TEST_P(DatabaseListingTest, OnceToFindThePlayerAndAfreshToWrite) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ScratchFolder world;
  world.write("level.dat", makeSampleWorld({.layout = WorldLayout::today}));
  PlayerRecordOptions player;
  player.inventory = emptyInventory(36);
  fixture::DatabaseContents contents;
  contents.terrainKeys = 200;
  contents.inTables = {{GetParam().key, playerRecordOf(player)}};
  player.health = 16.0f;  // the newer record, in the log, which the finds must read
  contents.inLog = {{GetParam().key, playerRecordOf(player)}};
  fixture::makeDatabase(world.path() / "db", contents);

  std::vector<std::string> syscalls = kOpenCalls;
  syscalls.push_back("getdents64");
  std::string output;
  const Calls calls = traceCalls(world.path(), "x\ny Health 30 x\n", syscalls, &output);
  ASSERT_NE(output.find("Health ==> 8 Hearts"), std::string::npos) << output;
  const auto found = std::find_if(calls.begin(), calls.end(), [](const TracedCall& call) {
    return opens(call, isTheKeptRecord);
  });
  const auto writing = std::find_if(found, calls.end(), [](const TracedCall& call) {
    return opens(call, isTheNewLogsTemporaryFile);
  });
  ASSERT_NE(writing, calls.end()) << "the record was not written: " << output;
  EXPECT_EQ(listingsBetween(calls.begin(), found), 1);
  EXPECT_GE(listingsBetween(found, writing), 1);
}

INSTANTIATE_TEST_SUITE_P(Players, DatabaseListingTest,
                         ::testing::Values(PlayerKept{"Local", samples::kLocalPlayer},
                                           PlayerKept{"OfAServer", samples::kServerPrefix + "1"}),
                         [](const auto& kept) { return kept.param.name; });

}  // namespace
