#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DatabaseFixture.h"

// The databases the database tests read and write: made by stock LevelDB with the shapes a
// world's database has.
namespace samples {

inline const std::string kLocalPlayer = "~local_player";
inline const std::string kServerPrefix = "player_server_";

// A value of given size whose bytes tell it from every other of the samples.
Bytes valueOf(const std::string& seed, std::size_t size);

// Players in tables, one overwritten in the log, one only in the log, one deleted in a table
// and one in the log, keys that sort around the players' and a value that spans log blocks.
fixture::DatabaseContents players();
// The same players among thousands of terrain keys, on tables of several levels.
fixture::DatabaseContents playersInTerrain();

// Every key of the samples, the deleted ones and some that never were among them.
std::vector<std::string> keysToFind(const fixture::DatabaseContents& contents);

}  // namespace samples

namespace samples {

// Where a data block of a table lies, and the key at or after its last one that the index has
// for it; read with the tool's own block reader.
struct BlockSpan {
  std::uint64_t offset;
  std::uint64_t size;    // without the 5 bytes after it
  std::string indexKey;  // the user key part
};
std::vector<BlockSpan> dataBlocksOf(const std::filesystem::path& table);
// The index block's span, from the footer.
BlockSpan indexBlockOf(const std::filesystem::path& table);

// The table files (names in the folder) whose key ranges hold key, per the MANIFEST.
std::vector<std::string> tablesHolding(const std::filesystem::path& folder, const std::string& key);
// The table files whose key ranges hold a key that starts with prefix.
std::vector<std::string> tablesOverlapping(const std::filesystem::path& folder,
                                           const std::string& prefix);
// Every table file of the MANIFEST.
std::vector<std::string> everyTable(const std::filesystem::path& folder);

// The data block of the table whose range can hold key.
BlockSpan blockHolding(const std::filesystem::path& table, const std::string& key);

// Changes one byte of a file in place.
void flipByte(const std::filesystem::path& file, std::uint64_t offset);
// Gives a stored block another compression byte, with a checksum that matches it.
void setCompressionByte(const std::filesystem::path& table, const BlockSpan& block,
                        std::uint8_t typeByte);

}  // namespace samples
