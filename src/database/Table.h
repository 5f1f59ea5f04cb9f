#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "database/Block.h"
#include "database/DatabaseFile.h"
#include "database/Entry.h"

namespace database {

// One table of the database (NNNNNN.ldb, older NNNNNN.sst): its data blocks, an index block
// with a key at or after each data block's last and where the block lies, and a 48-byte footer
// that says where the index lies. Only the footer and the index are read on opening; a search
// reads the one data block that can hold its key, each block checked against its checksum
// before it is used.
class Table {
 public:
  // Tables above this size of unpacked block are no tables of a world.
  static constexpr std::size_t kMaxBlockSize = std::size_t{64} << 20;

  static FileResult<Table> open(std::string name);

  // The table's newest entry of key, if it has one.
  FileResult<std::optional<Entry>> find(std::string_view key) const;
  // Hands visit every entry whose key starts with prefix, in the table's order (by key, then
  // newest first), one data block read at a time.
  FileOutcome visitStartingWith(std::string_view prefix,
                                const std::function<void(Entry)>& visit) const;

  const std::string& name() const { return file_.name(); }

 private:
  Table(DatabaseFile file, Block index) : file_(std::move(file)), index_(std::move(index)) {}

  // The block that the handle at the start of handle's bytes points to, checked and unpacked.
  FileResult<Block> readBlock(ByteSpan handle) const;
  // The entry the cursor of a data block is at.
  FileResult<Entry> entryAt(const Block& block) const;
  FileFailure failure(int error) const { return file_.failure(error); }

  DatabaseFile file_;
  mutable Block index_;  // its cursor moves with every search
};

// A block of a table as stored: the contents, the compression byte and a masked CRC32C of both,
// as a table writer writes it; for the tests' own tables.
Bytes storedBlock(ByteSpan contents, std::uint8_t compressionByte);

}  // namespace database
