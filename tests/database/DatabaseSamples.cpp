/*
 * Supplies database contents for the tests and finds where a key lies in the files made from them,
 * so a test can damage exactly that place. Lookups go from CURRENT to the MANIFEST and the tables
 * whose ranges fit, then from a table's footer to its index block and on to one data block. No
 * state is kept between calls: each lookup reads the files again. A version, handle or block that
 * cannot be found is thrown as an exception.
 */
#include "DatabaseSamples.h"

#include <algorithm>

namespace samples {

// Hashes the seed (FNV-1a) to start a linear congruential generator, so a seed gives the same
// bytes in each run and a shorter value is the beginning of a longer one. The unsigned arithmetic
// wraps.
Bytes valueOf(const std::string& seed, std::size_t size) {
  Bytes value(size);
  std::uint32_t state = 2166136261u;
  for (char c : seed) {
    state = (state ^ static_cast<std::uint8_t>(c)) * 16777619u;
  }
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after few steps, so bits 16 to 23 are taken.
    value[i] = static_cast<std::uint8_t>(state >> 16);
  }
  return value;
}

fixture::DatabaseContents players() {
  fixture::DatabaseContents contents;
  const std::string a = kServerPrefix + "0a6e3c5e-0000-4000-8000-00000000000a";
  const std::string b = kServerPrefix + "0b6e3c5e-0000-4000-8000-00000000000b";
  const std::string c = kServerPrefix + "0c6e3c5e-0000-4000-8000-00000000000c";
  const std::string d = kServerPrefix + "0d6e3c5e-0000-4000-8000-00000000000d";
  contents.inTables = {
      {kLocalPlayer, valueOf("local in a table", 3000)},
      {a, valueOf("a", 2500)},
      {b, valueOf("b", 8000)},
      {c, valueOf("c", 10)},
      {"player_servers", valueOf("not a player", 20)},  // sorts just past the prefix
      {"player_serve", valueOf("not one either", 20)},  // just before it
      {"AutonomousEntities", valueOf("entities", 400)},
      {"~local_playe", valueOf("a shorter key", 30)},
      {"~local_player~", valueOf("a longer key", 30)},
      {"", valueOf("the empty key", 5)},
      {"empty value", {}},
  };
  // c is deleted among the tables and b only by the log, which leaves a and d as the players a
  // reader should find.
  contents.deletedInTables = {c};
  contents.inLog = {
      {kLocalPlayer, valueOf("local in the log", 4000)},
      {d, valueOf("d, in the log alone", 100 * 1024)},
      {"\xff\xfe high bytes", valueOf("high", 50)},
  };
  contents.deletedInLog = {b};
  return contents;
}

fixture::DatabaseContents playersInTerrain() {
  fixture::DatabaseContents contents = players();
  contents.terrainKeys = 4000;
  return contents;
}

std::vector<std::string> keysToFind(const fixture::DatabaseContents& contents) {
  // The literal has 13 characters before its zero byte; the explicit 14 keeps that byte, making a
  // key that sorts directly after kLocalPlayer.
  std::vector<std::string> keys = {"nothing here", "player_server_", "~",
                                   std::string("~local_player\0", 14)};
  for (const auto& [key, value] : contents.inTables) {
    keys.push_back(key);
  }
  for (const auto& [key, value] : contents.inLog) {
    keys.push_back(key);
  }
  // Samples the terrain: 4000 keys give 0, 97 and so on to 3977, 42 keys in all.
  for (std::size_t n = 0; n < contents.terrainKeys; n += 97) {
    keys.push_back(fixture::terrainKey(n));
  }
  // unique drops only neighbouring duplicates, so the sort must come first; kLocalPlayer, for one,
  // is in both the tables and the log.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

}  // namespace samples

#include <fstream>
#include <stdexcept>

#include "database/Block.h"
#include "database/Crc32c.h"
#include "database/FileNames.h"
#include "database/InternalKey.h"
#include "database/Manifest.h"
#include "database/Table.h"

namespace samples {

namespace {

namespace fs = std::filesystem;

// Moves the reader past one handle, an offset and a size as varints. The size is not read when the
// offset fails, so testing the size covers both. indexKey stays empty for the caller to fill.
std::optional<BlockSpan> handleIn(database::ByteReader& reader) {
  const std::optional<std::uint64_t> offset = reader.varint64();
  const std::optional<std::uint64_t> size = offset ? reader.varint64() : std::nullopt;
  if (!size) {
    return std::nullopt;
  }
  return BlockSpan{*offset, *size, {}};
}

database::DatabaseVersion versionOf(const fs::path& folder) {
  FileResult<std::string> current = database::readCurrent(folder.string());
  if (!current.ok()) {
    throw std::runtime_error(describe(current.failure()));
  }
  FileResult<database::DatabaseVersion> version =
      database::readManifest((folder / current.value()).string());
  if (!version.ok()) {
    throw std::runtime_error(describe(version.failure()));
  }
  return version.value();
}

}  // namespace

BlockSpan indexBlockOf(const fs::path& table) {
  const Bytes bytes = readFile(table);
  database::ByteReader footer(database::ByteSpan(bytes).last(48));
  // The footer holds the metaindex handle first; reading it is what brings the reader to the index
  // handle.
  if (!handleIn(footer)) {
    throw std::runtime_error("no footer in " + table.string());
  }
  const std::optional<BlockSpan> index = handleIn(footer);
  if (!index) {
    throw std::runtime_error("no index handle in " + table.string());
  }
  return *index;
}

std::vector<BlockSpan> dataBlocksOf(const fs::path& table) {
  const Bytes bytes = readFile(table);
  const BlockSpan index = indexBlockOf(table);
  // The byte just after a block tells its compression, and 0 means stored as is. The entries below
  // are parsed straight from the file's bytes, so another value has to stop here.
  if (bytes[index.offset + index.size] != 0) {
    throw std::runtime_error("the index block of " + table.string() + " is compressed");
  }
  database::Block block(
      Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(index.offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(index.offset + index.size)));
  std::vector<BlockSpan> blocks;
  for (block.seekToFirst(); block.valid(); block.next()) {
    database::ByteReader value(block.value());
    std::optional<BlockSpan> span = handleIn(value);
    if (!span) {
      throw std::runtime_error("a damaged index in " + table.string());
    }
    span->indexKey = std::string(database::userKeyOf(block.key()));
    blocks.push_back(*span);
  }
  return blocks;
}

BlockSpan blockHolding(const fs::path& table, const std::string& key) {
  for (const BlockSpan& block : dataBlocksOf(table)) {
    // Blocks come in key order, so the first index key not below key marks the only candidate:
    // with index keys "c" and "m", "d" gives the second block. The key itself may still be absent
    // from it.
    if (key <= block.indexKey) {
      return block;
    }
  }
  throw std::runtime_error(table.string() + " has no block for " + key);
}

std::vector<std::string> tablesHolding(const fs::path& folder, const std::string& key) {
  std::vector<std::string> tables;
  // The loop keeps the temporary version alive because it binds directly to its member. Tables
  // come out from level 0 downwards, so the last name is from the deepest level that fits.
  for (const std::vector<database::TableFile>& level : versionOf(folder).levels) {
    for (const database::TableFile& table : level) {
      if (database::userKeyOf(table.smallest) <= key && key <= database::userKeyOf(table.largest)) {
        tables.push_back(database::numberedName(table.number, ".ldb"));
      }
    }
  }
  return tables;
}

std::vector<std::string> tablesOverlapping(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> tables;
  for (const std::vector<database::TableFile>& level : versionOf(folder).levels) {
    for (const database::TableFile& table : level) {
      const std::string_view smallest = database::userKeyOf(table.smallest);
      const std::string_view largest = database::userKeyOf(table.largest);
      // A table must end at or after the prefix and start either at or before it or inside it. For
      // "player_server_", a table from "player_servers" on fails both start tests, as 's' sorts
      // after '_'.
      if (largest >= prefix && (smallest <= prefix || smallest.starts_with(prefix))) {
        tables.push_back(database::numberedName(table.number, ".ldb"));
      }
    }
  }
  return tables;
}

std::vector<std::string> everyTable(const fs::path& folder) {
  std::vector<std::string> tables;
  for (const std::vector<database::TableFile>& level : versionOf(folder).levels) {
    for (const database::TableFile& table : level) {
      tables.push_back(database::numberedName(table.number, ".ldb"));
    }
  }
  return tables;
}

void flipByte(const fs::path& file, std::uint64_t offset) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  stream.seekg(static_cast<std::streamoff>(offset));
  const int byte = stream.get();
  // The read moved the position on, so it is set back to overwrite the same byte. XOR with a
  // nonzero mask always changes it, and a second call restores it.
  stream.seekp(static_cast<std::streamoff>(offset));
  stream.put(static_cast<char>(byte ^ 0x5a));
  if (!stream) {
    throw std::runtime_error("cannot change " + file.string());
  }
}

void setCompressionByte(const fs::path& table, const BlockSpan& block, std::uint8_t typeByte) {
  Bytes bytes = readFile(table);
  const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(block.offset);
  // The block goes back to its own offset at the same length, so the handles in the index and
  // footer still fit.
  const Bytes stored = database::storedBlock(
      Bytes(start, start + static_cast<std::ptrdiff_t>(block.size)), typeByte);
  std::copy(stored.begin(), stored.end(), start);
  std::ofstream(table, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace samples
