// Databases that cannot be read, each a failure with its reason, never a crash or a hang; and
// the damage LevelDB itself drops (a log record that does not pass its checksum, a log cut off
// mid-record), dropped the same way, to the same answers as stock LevelDB's.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "DatabaseSamples.h"
#include "ScratchFolder.h"
#include "database/LogFormat.h"
#include "database/WorldDatabase.h"

namespace {

namespace fs = std::filesystem;
using database::Record;
using database::WorldDatabase;

// A key that is in a table alone, not in the log.
const std::string kInATable = "AutonomousEntities";

// The stream is a temporary, so it is flushed and closed when the statement ends, and the damaged
// file is on disk before the caller goes on. Binary mode keeps the bytes as given.
void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The one table that holds kInATable.
std::string tableOfTheKey() {
  // Looks in db under the current folder, so it has to be called from inside the world folder,
  // while the table can still be read.
  const std::vector<std::string> tables = samples::tablesHolding("db", kInATable);
  // The expected message names one file and the damage goes to one file. With the key in two
  // tables, or in none, the cases would prove nothing, so the sample itself is refused.
  if (tables.size() != 1) {
    throw std::runtime_error("the sample has the key in " + std::to_string(tables.size()) +
                             " tables");
  }
  return tables[0];
}

std::string manifestName() {
  std::ifstream current("db/CURRENT");
  std::string name;
  // getline drops the line end, so the name can be joined to "db/" as it is. Writing it back alone
  // gives the CURRENT without a line end that one case needs.
  std::getline(current, name);
  return name;
}

// One row of the parameterized test. The name becomes part of the test's name, so it must be
// unique and made of letters and digits only.
struct DamageCase {
  std::string name;
  std::function<void()> damage;  // run in the world folder
  // What opening the database and finding the key say; TABLE stands for the name of the table
  // that holds the key.
  std::string said;
};

// GoogleTest prints a parameter through this operator. Without it, a failing case would be shown
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const DamageCase& damage) {
  return out << damage.name;
}

// Builds the whole expected text, with the space before the line end that the comparison needs:
// "open", "db/CURRENT" and "No such file or directory" give "Could not open db/CURRENT: No such
// file or directory \n".
std::string said(const std::string& verb, const std::string& file, const std::string& reason) {
  return "Could not " + verb + " " + file + ": " + reason + " \n";
}

// The list is built when the tests are registered, before a world folder exists. So the damage is
// put off in lambdas and the table's name is left as TABLE, while the sample's MANIFEST-000002 is
// written out in full.
std::vector<DamageCase> damageCases() {
  const std::string checksum = "a checksum does not match";
  const std::string notADatabase = "it is not a database this tool can read";
  return {
      {"NoCurrent", [] { fs::remove("db/CURRENT"); },
       said("open", "db/CURRENT", "No such file or directory")},
      {"CurrentWithoutALineEnd", [] { writeText("db/CURRENT", manifestName()); },
       said("read", "db/CURRENT", notADatabase)},
      {"EmptyCurrent", [] { writeText("db/CURRENT", ""); },
       said("read", "db/CURRENT", notADatabase)},
      {"CurrentNamingAFileElsewhere", [] { writeText("db/CURRENT", "../level.dat\n"); },
       said("read", "db/CURRENT", notADatabase)},
      {"CurrentNamingNoFile", [] { writeText("db/CURRENT", "MANIFEST-000099\n"); },
       said("open", "db/MANIFEST-000099", "No such file or directory")},
      {"GarbageManifest", [] { writeText("db/" + manifestName(), std::string(5000, '\x01')); },
       said("read", "db/MANIFEST-000002", checksum)},
      // A record longer than the file: the writer stopped in it, LevelDB says, and the MANIFEST
      // then lacks its numbers.
      {"ManifestOfOneLongRecord",
       [] { writeText("db/" + manifestName(), std::string(5000, '\x77')); },
       said("read", "db/MANIFEST-000002", notADatabase)},
      {"ManifestOfAnotherOrder",
       [] {
         // A MANIFEST edit in LevelDB's form: tag 1 for the comparator's name, then its length, 5,
         // then "other".
         Bytes edit = {1, 5, 'o', 't', 'h', 'e', 'r'};
         // Framed as a log record, the edit is refused for what it says: the reason expected is
         // not the checksum's.
         const Bytes manifest = database::logFileHolding(edit);
         writeText("db/" + manifestName(), std::string(manifest.begin(), manifest.end()));
       },
       said("read", "db/MANIFEST-000002", notADatabase)},
      {"EmptyManifest", [] { writeText("db/" + manifestName(), ""); },
       said("read", "db/MANIFEST-000002", notADatabase)},
      {"FlippedByteInTheManifest", [] { samples::flipByte("db/" + manifestName(), 12); },
       said("read", "db/MANIFEST-000002", checksum)},
      {"MissingTable", [] { fs::remove("db/" + tableOfTheKey()); },
       said("open", "db/TABLE", "No such file or directory")},
      {"FlippedByteInTheKeysBlock",
       [] {
         // The name is looked up once, before the damage, because finding it again would mean
         // reading the damaged table.
         const std::string table = "db/" + tableOfTheKey();
         samples::flipByte(table, samples::blockHolding(table, kInATable).offset + 3);
       },
       said("read", "db/TABLE", checksum)},
      {"FlippedByteInTheIndex",
       [] {
         const std::string table = "db/" + tableOfTheKey();
         // The index block is read to find out which data block may hold a key, so this damage
         // stops the search before the key's own block is reached.
         samples::flipByte(table, samples::indexBlockOf(table).offset + 1);
       },
       said("read", "db/TABLE", checksum)},
      {"SnappyBlock",
       [] {
         const std::string table = "db/" + tableOfTheKey();
         // Type 1 is Snappy in LevelDB's tables. The reason expected is the compression, so the
         // reader must refuse the type itself and not take the block as plain bytes.
         samples::setCompressionByte(table, samples::blockHolding(table, kInATable), 1);
       },
       said("read", "db/TABLE", "it uses a compression this tool does not know")},
      {"UnknownCompressionByte",
       [] {
         const std::string table = "db/" + tableOfTheKey();
         samples::setCompressionByte(table, samples::blockHolding(table, kInATable), 0x37);
       },
       said("read", "db/TABLE", "it uses a compression this tool does not know")},
      {"ZlibBlockThatIsNot",
       [] {
         const std::string table = "db/" + tableOfTheKey();
         // Type 2 is one the reader does take, so the failure comes a step later than for type 1:
         // the block's bytes do not unpack, and the reason is another.
         samples::setCompressionByte(table, samples::blockHolding(table, kInATable), 2);
       },
       said("read", "db/TABLE", notADatabase)},
      {"RawDeflateBlockThatIsNot",
       [] {
         const std::string table = "db/" + tableOfTheKey();
         samples::setCompressionByte(table, samples::blockHolding(table, kInATable), 4);
       },
       said("read", "db/TABLE", notADatabase)},
      {"TableWithoutItsFooter",
       [] { fs::resize_file("db/" + tableOfTheKey(), fs::file_size("db/" + tableOfTheKey()) - 1); },
       said("read", "db/TABLE", notADatabase)},
      {"TableCutShort", [] { fs::resize_file("db/" + tableOfTheKey(), 20); },
       said("read", "db/TABLE", notADatabase)},
      {"FolderForATable",
       [] {
         fs::remove("db/" + tableOfTheKey());
         fs::create_directory("db/" + tableOfTheKey());
       },
       said("open", "db/TABLE", "Is a directory")},
  };
}

class DamagedDatabaseTest : public ::testing::TestWithParam<DamageCase> {
 protected:
  // Runs after both members are built. Each case gets a database of its own, so damage never
  // carries over to the next.
  DamagedDatabaseTest() { fixture::makeDatabase(world.path() / "db", samples::players()); }

  ScratchFolder world;
  // Must stay declared after world, which it is built from. Members are destroyed in reverse
  // order, so this one ends first. The relative "db" paths in the helpers and damage lambdas count
  // on it.
  InsideFolder inside{world};
};

// Found whatever way: opening the database, then finding the key and listing the players.
std::string whatFindingSays(const std::string& key) {
  // Opened anew on each call and closed on return, so a second call reads the files as they are
  // then, not what the first one had loaded.
  FileResult<WorldDatabase> db = WorldDatabase::open("db");
  if (!db.ok()) {
    return describe(db.failure());
  }
  // The steps run in a fixed order and the first failure is the answer, so damage met by both the
  // find and the listing is told as the find met it.
  FileResult<std::optional<Record>> found = db.value().find(key);
  if (!found.ok()) {
    return describe(found.failure());
  }
  // A listing can read blocks the find did not need. If it fails, its reason is returned even
  // though the key was found.
  FileResult<std::vector<Record>> listed = db.value().findWithPrefix("");
  if (!listed.ok()) {
    return describe(listed.failure());
  }
  return found.value() ? "found" : "not found";
}

TEST_P(DamagedDatabaseTest, IsAFailureWithItsReason) {
  // Shows that the undamaged sample can be read, so a failure after the damage comes from the
  // damage.
  ASSERT_EQ(whatFindingSays(kInATable), "found");
  std::string expected = GetParam().said;
  if (const std::size_t at = expected.find("TABLE"); at != std::string::npos) {
    // Done before the damage, which may remove the table or make it unreadable. The 5 is the
    // length of "TABLE".
    expected.replace(at, 5, tableOfTheKey());
  }
  GetParam().damage();
  // The whole text is compared, so a right reason given for the wrong file fails too.
  EXPECT_EQ(whatFindingSays(kInATable), expected);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedDatabaseTest, ::testing::ValuesIn(damageCases()),
                         [](const auto& damage) { return damage.param.name; });

// Makes no database itself: the tests that use it need different contents and build their own.
class DroppedDamageTest : public ::testing::Test {
 protected:
  ScratchFolder world;
  InsideFolder inside{world};
};

// What the tool finds for every key the sample has, and for the players' prefix.
std::map<std::string, Bytes> whatTheToolReads() {
  FileResult<WorldDatabase> db = WorldDatabase::open("db");
  if (!db.ok()) {
    // Records the failure without ending the test, then gives an empty map, which the caller's
    // comparison sees as a difference from a LevelDB reading that has records.
    ADD_FAILURE() << describe(db.failure());
    return {};
  }
  FileResult<std::vector<Record>> listed = db.value().findWithPrefix("");
  if (!listed.ok()) {
    ADD_FAILURE() << describe(listed.failure());
    return {};
  }
  std::map<std::string, Bytes> contents;
  for (const Record& record : listed.value()) {
    contents[record.key] = record.value;
    FileResult<std::optional<Record>> found = db.value().find(record.key);
    // Reads the same record a second way, by its key, so the listing and the find must agree. The
    // checks go from ok to present to value, so a missing value is never looked into.
    EXPECT_TRUE(found.ok() && found.value() && found.value()->value == record.value) << record.key;
  }
  return contents;
}

// The only log of a database whose later writes are all in the log.
fs::path theLog() {
  for (const auto& entry : fs::directory_iterator("db")) {
    // LevelDB's text log, LOG, has no extension and is passed over. The size test also skips a log
    // with next to nothing in it. Folder order is unspecified, so one log at most may pass.
    if (entry.path().extension() == ".log" && fs::file_size(entry.path()) > 1000) {
      return entry.path();
    }
  }
  throw std::runtime_error("no log");
}

// A byte flipped in a log's records, a log cut short inside a record: LevelDB drops the
// record, and so does the tool, whose answers stay LevelDB's.
TEST_F(DroppedDamageTest, ALogRecordThatIsDamagedOrCutShortIsDroppedAsLevelDbDropsIt) {
  fixture::DatabaseContents contents;
  // A 4 MiB buffer is far above the roughly 75,000 bytes written below, so LevelDB has no cause to
  // move the log's records into a table.
  contents.options.writeBufferSize = 4 << 20;
  contents.inTables = {{samples::kLocalPlayer, samples::valueOf("old", 3000)}};
  for (int i = 0; i < 8; ++i) {
    contents.inLog.push_back({samples::kServerPrefix + std::to_string(i),
                              samples::valueOf("log " + std::to_string(i), 9000)});
  }
  // The last record replaces the "old" value in the table. When damage drops it, the old value
  // shows again, a change the comparison can see.
  contents.inLog.push_back({samples::kLocalPlayer, samples::valueOf("new", 3000)});
  fixture::makeDatabase("db", contents);
  const fixture::LevelDbReading undamaged = fixture::readWithLevelDb("db");
  const fs::path log = theLog();
  const std::uint64_t size = fs::file_size(log);
  // Values of 8 * 9000 + 3000 = 75,000 bytes pass the 65,536 of two blocks. The offsets past 32768
  // below need a second block to land in.
  ASSERT_GT(size, 2 * 32768u) << "the sample's log takes three blocks";
  // Kept to restore the log between cuts. The size above is that of this whole log, so offsets
  // counted from its end hold for each cut.
  const Bytes whole = readFile(log);
  struct Cut {
    std::string name;
    std::function<void()> damage;
  };
  // A log block is 32768 bytes and a record's header 7: checksum 4, length 2, type 1. So 32768 +
  // 10 is past the second block's first header, in the record's data, while 32768 + 4 falls in
  // that header's length.
  const std::vector<Cut> cuts = {
      {"a byte of the last record", [&] { samples::flipByte(log, size - 100); }},
      {"a byte of the first record", [&] { samples::flipByte(log, 20); }},
      {"a byte of a record across two blocks", [&] { samples::flipByte(log, 32768 + 10); }},
      {"the header of a record in the second block", [&] { samples::flipByte(log, 32768 + 4); }},
      {"cut inside the last record", [&] { fs::resize_file(log, size - 50); }},
      {"cut inside a header", [&] { fs::resize_file(log, 9000 + 3 + 7 + 2); }},
      {"cut at a block's end", [&] { fs::resize_file(log, 32768); }},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    // Puts back the whole log first, so a cut is judged alone and not on top of the one before.
    // The temporary stream is closed before the damage starts.
    std::ofstream(log, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(size));
    cut.damage();
    const fixture::LevelDbReading levelDb = fixture::readWithLevelDb("db");
    ASSERT_EQ(levelDb.error, "");
    // If LevelDB lost nothing, equal answers would not show that the tool drops what LevelDB
    // drops.
    EXPECT_TRUE(levelDb.contents != undamaged.contents) << "LevelDB dropped nothing";
    EXPECT_TRUE(whatTheToolReads() == levelDb.contents);
  }
}

// Any byte of any file of a database changed: the reader finds, or fails with a reason, but
// never crashes or hangs.
TEST_F(DroppedDamageTest, AChangedByteAnywhereNeverCrashesTheReader) {
  fixture::makeDatabase("db", samples::players());
  // The undamaged bytes of the files, by name, for making the damaged copies and for restoring
  // each file afterwards.
  const std::map<std::string, Bytes> files = fixture::databaseFiles("db");
  // The seed is fixed, so a failing run can be repeated with the same standard library.
  std::mt19937 random(20240611);
  int failures = 0;
  int runs = 0;
  for (const auto& [name, bytes] : files) {
    // An empty file has no byte to change, and its size less one would wrap round to a huge index.
    // LOG is LevelDB's text log and holds no records.
    if (bytes.empty() || name == "LOG") {
      continue;
    }
    for (int i = 0; i < 40; ++i) {
      // A fresh copy each round, so the file differs from the sound one in a single bit.
      Bytes damaged = bytes;
      std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
      // Flips one bit, which always changes the byte. The bit goes round with i: i = 10 gives 10 %
      // 8 = 2, the mask 4. Over 40 rounds each bit has five turns.
      damaged[at(random)] ^= static_cast<std::uint8_t>(1u << (i % 8));
      std::ofstream("db/" + name, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(damaged.data()),
                 static_cast<std::streamsize>(damaged.size()));
      const std::string outcome = whatFindingSays(samples::kLocalPlayer);
      ++runs;
      // Both are sound answers, since a changed byte may do no harm or may lose the record. Other
      // text is a failure and must open as the tool's messages do; rfind from 0 tests just the
      // start.
      if (outcome != "found" && outcome != "not found") {
        ++failures;
        EXPECT_EQ(outcome.rfind("Could not ", 0), 0u) << outcome;
      }
    }
    // Restores this file before the next one is damaged, so two damaged files never meet in one
    // run.
    std::ofstream("db/" + name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::cout << "[ changed  ] " << runs << " bytes, " << failures << " failures told\n";
  // With no failure at all, the changed bytes would not have reached the reader's checks, and the
  // loop would have shown little.
  EXPECT_GT(failures, 0);
}

}  // namespace
