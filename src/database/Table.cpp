/*
 * Finds entries in one table file by way of its index block. open checks the footer and loads the
 * index, which stays in memory; find and visitStartingWith seek in it for the first block that can
 * hold their target, and readBlock reads, checks and unpacks that block. Both searches move the
 * position kept in index_, const though they are, so a Table serves one search at a time and a
 * visit callback must not search the same table.
 */
#include "database/Table.h"

#include "database/Crc32c.h"
#include "database/Decompress.h"
#include "database/InternalKey.h"
#include "platform/Errors.h"

namespace database {

namespace {

constexpr std::size_t kFooterSize = 48;
constexpr std::uint64_t kTableMagic = 0xdb4775248b80fb57ull;
// After each block: its compression byte and the masked CRC32C of its contents and that byte.
constexpr std::size_t kBlockTrailerSize = 5;

struct BlockHandle {
  std::uint64_t offset;
  std::uint64_t size;
};

std::optional<BlockHandle> handleFrom(ByteReader& reader) {
  const std::optional<std::uint64_t> offset = reader.varint64();
  const std::optional<std::uint64_t> size = offset ? reader.varint64() : std::nullopt;
  if (!size) {
    return std::nullopt;
  }
  return BlockHandle{*offset, *size};
}

}  // namespace

FileResult<Table> Table::open(std::string name) {
  FileResult<DatabaseFile> file = DatabaseFile::open(std::move(name));
  if (!file.ok()) {
    return file.failure();
  }
  const DatabaseFile& table = file.value();
  if (table.size() < kFooterSize) {
    return table.failure(platform::kNotADatabase);
  }
  FileResult<Bytes> footer = table.read(table.size() - kFooterSize, kFooterSize);
  if (!footer.ok()) {
    return footer.failure();
  }
  if (fixed64At(footer.value().data() + kFooterSize - 8) != kTableMagic) {
    return table.failure(platform::kNotADatabase);
  }
  // The footer's handles: the metaindex block's (of no use here), then the index block's.
  ByteReader reader(footer.value());
  if (!handleFrom(reader)) {
    return table.failure(platform::kNotADatabase);
  }
  // Starts with an empty index because readBlock, which reads the real one, needs file_ in place.
  // The file is moved from here, so table is not to be used below.
  Table opened(std::move(file.value()), Block(Bytes()));
  FileResult<Block> index = opened.readBlock(reader.rest());
  if (!index.ok()) {
    return index.failure();
  }
  opened.index_ = std::move(index.value());
  return opened;
}

FileResult<Block> Table::readBlock(ByteSpan handleBytes) const {
  ByteReader reader(handleBytes);
  const std::optional<BlockHandle> handle = handleFrom(reader);
  // Tested before the size is used: with a 64-bit size_t, a size of 2^64 - 1 would wrap round to 4
  // when the trailer is added.
  if (!handle || handle->size > kMaxBlockSize) {
    return failure(platform::kNotADatabase);
  }
  const std::size_t size = static_cast<std::size_t>(handle->size);
  FileResult<Bytes> stored = file_.read(handle->offset, size + kBlockTrailerSize);
  if (!stored.ok()) {
    return stored.failure();
  }
  Bytes& bytes = stored.value();
  // For a size of 100, bytes 0 to 99 are the contents, byte 100 the compression byte and 101 to
  // 104 the checksum, which covers the first 101.
  const std::uint32_t expected = unmaskCrc(fixed32At(bytes.data() + size + 1));
  if (crc32c(ByteSpan(bytes).first(size + 1)) != expected) {
    return failure(platform::kChecksumMismatch);
  }
  const ByteSpan contents = ByteSpan(bytes).first(size);
  platform::Result<BlockCompression> compression = compressionOf(bytes[size], contents);
  if (!compression.ok()) {
    return failure(compression.error());
  }
  if (compression.value() == BlockCompression::none) {
    bytes.resize(size);
    return Block(std::move(bytes));
  }
  platform::Result<Bytes> unpacked = unpack(compression.value(), contents, kMaxBlockSize);
  if (!unpacked.ok()) {
    return failure(unpacked.error());
  }
  return Block(std::move(unpacked.value()));
}

FileResult<Entry> Table::entryAt(const Block& block) const {
  const std::optional<ParsedKey> key = parseInternalKey(block.key());
  if (!key || key->type > kValueType) {
    return failure(platform::kNotADatabase);
  }
  const ByteSpan value = block.value();
  // Copied out, since the block does not outlive the caller's search. A deletion is returned as an
  // entry, which tells a deleted key from one the table does not have.
  return Entry{std::string(key->userKey), Bytes(value.begin(), value.end()), key->sequence,
               key->type == kDeletionType};
}

FileResult<std::optional<Entry>> Table::find(std::string_view key) const {
  const Bytes target = seekKeyFor(key);
  index_.seek(target);
  if (!index_.valid()) {
    if (index_.error() != 0) {
      return failure(index_.error());
    }
    return std::optional<Entry>();  // every key of the table is before it
  }
  FileResult<Block> data = readBlock(index_.value());
  if (!data.ok()) {
    return data.failure();
  }
  Block& block = data.value();
  block.seek(target);
  // Looked at before valid, so that damage is not told as a missing key.
  if (block.error() != 0) {
    return failure(block.error());
  }
  // The seek may stop at another user key: a search for "ab" can stop at "abc". If the user key
  // matches, this is its newest entry.
  if (!block.valid() || userKeyOf(block.key()) != key) {
    return std::optional<Entry>();
  }
  FileResult<Entry> entry = entryAt(block);
  if (!entry.ok()) {
    return entry.failure();
  }
  return std::optional<Entry>(std::move(entry.value()));
}

// Visits older entries and deletions as well, in the table's order. An empty prefix visits the
// whole table. When a failure is returned, the entries before it have already been visited.
FileOutcome Table::visitStartingWith(std::string_view prefix,
                                     const std::function<void(Entry)>& visit) const {
  const Bytes target = seekKeyFor(prefix);
  for (index_.seek(target); index_.valid(); index_.next()) {
    FileResult<Block> data = readBlock(index_.value());
    if (!data.ok()) {
      return data.failure();
    }
    Block& block = data.value();
    for (block.seek(target); block.valid(); block.next()) {
      const std::string_view key = userKeyOf(block.key());
      // With the prefix "ab", "abz" is visited and "ac" ends the search. string_view compares
      // characters as unsigned bytes, which is the order of the user keys.
      if (!startsWith(key, prefix)) {
        if (key > prefix) {
          return FileOutcome();  // past every key that starts with it
        }
        continue;
      }
      FileResult<Entry> entry = entryAt(block);
      if (!entry.ok()) {
        return entry.failure();
      }
      visit(std::move(entry.value()));
    }
    if (block.error() != 0) {
      return failure(block.error());
    }
  }
  return index_.error() != 0 ? failure(index_.error()) : FileOutcome();
}

Bytes storedBlock(ByteSpan contents, std::uint8_t compressionByte) {
  Bytes stored(contents.begin(), contents.end());
  stored.push_back(compressionByte);
  // The checksum is worked out before its 4 bytes are appended, so it covers what readBlock
  // checks. Nothing is compressed here: contents must already be in the form compressionByte
  // names.
  putFixed32(stored, maskCrc(crc32c(stored)));
  return stored;
}

}  // namespace database
