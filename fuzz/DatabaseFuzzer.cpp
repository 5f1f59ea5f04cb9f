// Fuzzes the database's parsers: a table block, a log file of records, a write batch fed in
// fragments, a MANIFEST's version edit and a whole table file. None may crash, hang or read
// out of bounds on any input, and two properties are checked besides: a batch gives the same
// entries however its record is cut into fragments, and a record put in a log file by the
// writer is read back whole and alone, with no damage reported.
//
// Input layout: one byte that chooses the parser, then option bytes where the parser takes
// some, then the bytes parsed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "database/Block.h"
#include "database/InternalKey.h"
#include "database/LogFormat.h"
#include "database/Manifest.h"
#include "database/Table.h"
#include "database/WriteBatch.h"

using namespace fuzzsupport;

namespace {

constexpr const char* kFile = "file";

void walkBlock(const Bytes& bytes, const Bytes& target) {
  database::Block block(bytes);
  std::size_t entries = 0;
  for (block.seekToFirst(); block.valid(); block.next()) {
    ++entries;
    check(entries <= bytes.size(), "a block gives more entries than it has bytes");
  }
  block.seek(target);
  for (std::size_t i = 0; block.valid() && i < 8; ++i) {
    // Here and below, where a result is dropped: any input may fail to parse, and only that it
    // does so without a crash is checked.
    (void)database::parseInternalKey(block.key());
    block.next();
  }
}

// Everything a scanner after every key found: the entries and the last sequence.
std::string scanned(const database::BatchScanner& scanner) {
  std::string text = std::to_string(scanner.highestSequence().value_or(0)) + ":";
  for (const database::Entry& entry : scanner.found()) {
    text += entry.key + "=" + std::string(entry.value.begin(), entry.value.end()) + "@" +
            std::to_string(entry.sequence) + (entry.deleted ? "d;" : ";");
  }
  return text;
}

void checkBatchInFragments(OptionBytes& options) {
  const std::uint8_t filter = options.take();
  const std::size_t cut = options.take();
  const Bytes batch = options.rest();
  const std::string prefix(database::asText(
      database::ByteSpan(batch).first(std::min<std::size_t>(filter % 4, batch.size()))));
  auto scanner = [&] {
    return database::BatchScanner(filter & 0x80 ? database::KeyFilter::exactly(prefix)
                                                : database::KeyFilter::startingWith(prefix));
  };
  database::BatchScanner whole = scanner();
  whole.start();
  whole.take(batch);
  whole.finish();
  database::BatchScanner cutUp = scanner();
  cutUp.start();
  const std::size_t step = cut % 7 + 1;
  for (std::size_t at = 0; at < batch.size(); at += step) {
    cutUp.take(database::ByteSpan(batch).subspan(at, std::min(step, batch.size() - at)));
  }
  cutUp.finish();
  check(scanned(whole) == scanned(cutUp),
        "a batch cut into fragments gives other entries: " + printable(batch));
}

// Gathers the records of a log.
class Records : public database::LogRecordSink {
 public:
  void start() override { current_.clear(); }
  void take(database::ByteSpan fragment) override {
    current_.insert(current_.end(), fragment.begin(), fragment.end());
  }
  void finish() override { whole.push_back(current_); }
  void abandon() override { current_.clear(); }

  std::vector<Bytes> whole;

 private:
  Bytes current_;
};

void checkLog(const Bytes& bytes) {
  writeFile(kFile, bytes);
  Records records;
  (void)database::readLog(kFile, records);

  writeFile(kFile, database::logFileHolding(bytes));
  Records written;
  FileResult<database::LogReading> read = database::readLog(kFile, written);
  check(read.ok() && read.value().firstDamage == 0, "a log the writer made reads as damaged");
  check(written.whole.size() == 1 && written.whole[0] == bytes,
        "a record the writer put in a log reads back as another: " + printable(bytes));
}

void readTable(const Bytes& bytes, const std::string& key) {
  writeFile(kFile, bytes);
  FileResult<database::Table> table = database::Table::open(kFile);
  if (!table.ok()) {
    return;
  }
  (void)table.value().find(key);
  std::size_t visited = 0;
  (void)table.value().visitStartingWith(key.substr(0, 1), [&](database::Entry) { ++visited; });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder({kFile});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OptionBytes options(data, size);
  switch (options.take() % 5) {
    case 0: {
      const std::uint8_t targetLength = options.take() % 16;
      Bytes target;
      for (std::uint8_t i = 0; i < targetLength; ++i) {
        target.push_back(options.take());
      }
      walkBlock(options.rest(), target);
      break;
    }
    case 1:
      checkBatchInFragments(options);
      break;
    case 2:
      checkLog(options.rest());
      break;
    case 3: {
      database::VersionBuilder builder;
      (void)builder.apply(options.rest());
      (void)std::move(builder).finish();
      break;
    }
    default: {
      const std::string key(1, static_cast<char>(options.take()));
      readTable(options.rest(), key);
      break;
    }
  }
  return 0;
}
