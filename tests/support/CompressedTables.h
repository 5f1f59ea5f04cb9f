#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// The tests' own table writer: rewrites the tables of a database that stock LevelDB made with
// their blocks compressed as the game's library compresses them, which stock LevelDB cannot
// read, and gives the database a new MANIFEST (and CURRENT) that records the tables' new sizes.

namespace fixture {

// How a block is stored: its compression byte, and for 2 which of the two streams.
enum class BlockPacking {
  none,        // 0
  zlib,        // 2, a zlib stream with its header
  zstd,        // 2, a zstd frame
  rawDeflate,  // 4
};

// Whether the tests can make blocks packed so (zstd only where the build has it).
bool canPack(BlockPacking packing);

// Rewrites every table of the database in folder (or, with onlyEvery > 1, one table in that
// many, counting by number) with the same entries in blocks of about 4 KiB, each block packed
// with the next of packings in turn, the index block too. The entries of a table are read with
// stock LevelDB's own table reader.
void rewriteTables(const std::filesystem::path& folder, const std::vector<BlockPacking>& packings,
                   std::size_t onlyEvery = 1);

// One table's bytes: the entries (internal keys in order, values) in blocks packed in turn.
struct TableEntry {
  std::vector<std::uint8_t> internalKey;
  std::vector<std::uint8_t> value;
};
std::vector<std::uint8_t> tableBytes(const std::vector<TableEntry>& entries,
                                     const std::vector<BlockPacking>& packings,
                                     std::size_t blockSize = 4096);

}  // namespace fixture
