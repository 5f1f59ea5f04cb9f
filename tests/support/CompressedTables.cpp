/*
 * Turns a database's tables into the same tables with differently packed blocks, working on whole
 * files in memory. rewriteTables reads the current version, passes each chosen table through
 * entriesOfTable and tableBytes, and then writes a manifest with the new sizes. Inside tableBytes
 * a BlockBuilder encodes entries and a TableBuilder packs each finished block, appends it and
 * returns the handle that the index needs. Data blocks therefore come first, then metaindex, index
 * and footer. Failures are thrown as std::runtime_error.
 */
#include "CompressedTables.h"

#include <leveldb/env.h>
#include <leveldb/iterator.h>
#include <leveldb/options.h>
#include <leveldb/table.h>
#include <zlib.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "ScratchFolder.h"
#include "database/FileNames.h"
#include "database/LogFormat.h"
#include "database/Manifest.h"
#include "database/Table.h"

#if ZORV_WITH_ZSTD
#include <zstd.h>
#endif

namespace fixture {

namespace {

namespace fs = std::filesystem;
using database::putFixed32;
using database::putFixed64;
using database::putLengthPrefixed;
using database::putVarint32;
using database::putVarint64;

constexpr std::size_t kRestartInterval = 16;

// Compresses everything in one call. A window setting of 15 makes zlib add its header and
// checksum; the negative value gives the bare deflate stream.
Bytes deflated(const Bytes& bytes, bool withHeader) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, withHeader ? 15 : -15, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // With room for deflateBound's worst case, a single Z_FINISH call must reach Z_STREAM_END; any
  // other result is an error. The buffer is cut to total_out afterwards.
  Bytes packed(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
    throw std::runtime_error("deflate");
  }
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// Sets typeByte along with the bytes it returns, and the two must be stored together. zlib and
// zstd both give 2, so a reader can tell them apart only by the stream itself.
Bytes packed(const Bytes& contents, BlockPacking packing, std::uint8_t& typeByte) {
  switch (packing) {
    case BlockPacking::none:
      typeByte = 0;
      return contents;
    case BlockPacking::zlib:
      typeByte = 2;
      return deflated(contents, true);
    case BlockPacking::rawDeflate:
      typeByte = 4;
      return deflated(contents, false);
    case BlockPacking::zstd:
#if ZORV_WITH_ZSTD
    {
      typeByte = 2;
      Bytes out(ZSTD_compressBound(contents.size()));
      const std::size_t size =
          ZSTD_compress(out.data(), out.size(), contents.data(), contents.size(), 3);
      if (ZSTD_isError(size) != 0) {
        throw std::runtime_error("ZSTD_compress");
      }
      out.resize(size);
      return out;
    }
#else
      break;
#endif
  }
  throw std::runtime_error("this build cannot pack blocks so");
}

// Entries with shared key prefixes and a restart point every 16 entries, as LevelDB's block
// builder writes them.
class BlockBuilder {
 public:
  // Keys must arrive in sorted order for the prefixes to pay off. After "abc1", the key "abc2" is
  // stored as shared 3, unshared 1, the value's length, then "2" and the value.
  void add(const Bytes& key, const Bytes& value) {
    std::size_t shared = 0;
    // Entries 0, 16, 32 and so on keep shared at 0, so their whole key is stored and a reader can
    // start decoding at the recorded offset.
    if (count_ % kRestartInterval == 0) {
      restarts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    } else {
      while (shared < key.size() && shared < last_.size() && key[shared] == last_[shared]) {
        ++shared;
      }
    }
    putVarint32(bytes_, static_cast<std::uint32_t>(shared));
    putVarint32(bytes_, static_cast<std::uint32_t>(key.size() - shared));
    putVarint32(bytes_, static_cast<std::uint32_t>(value.size()));
    bytes_.insert(bytes_.end(), key.begin() + static_cast<std::ptrdiff_t>(shared), key.end());
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    last_ = key;
    ++count_;
  }
  bool empty() const { return count_ == 0; }
  // Counts the encoded entries only, not the restart array that finish adds.
  std::size_t size() const { return bytes_.size(); }
  const Bytes& lastKey() const { return last_; }

  // Appends the restart offsets and, last, their count, which a reader finds from the block's end.
  // A block without entries still gets one restart at 0. The builder is then reset, so offsets and
  // shared prefixes start afresh for the next block.
  Bytes finish() {
    if (restarts_.empty()) {
      restarts_.push_back(0);
    }
    Bytes block = bytes_;
    for (std::uint32_t restart : restarts_) {
      putFixed32(block, restart);
    }
    putFixed32(block, static_cast<std::uint32_t>(restarts_.size()));
    *this = BlockBuilder();
    return block;
  }

 private:
  Bytes bytes_;
  std::vector<std::uint32_t> restarts_;
  Bytes last_;
  std::size_t count_ = 0;
};

// Holds the growing file and takes the next packing for each block written. It keeps a reference
// to packings, so that vector must outlive it and must not be empty.
class TableBuilder {
 public:
  explicit TableBuilder(const std::vector<BlockPacking>& packings) : packings_(packings) {}

  // Writes the block and gives its handle.
  Bytes write(const Bytes& contents) {
    std::uint8_t typeByte = 0;
    const Bytes stored = packed(contents, packings_[next_++ % packings_.size()], typeByte);
    Bytes handle;
    // The offset is taken before the block is appended, and the size is that of the packed
    // contents without what storedBlock adds.
    putVarint64(handle, file_.size());
    putVarint64(handle, stored.size());
    const Bytes withTrailer = database::storedBlock(stored, typeByte);
    file_.insert(file_.end(), withTrailer.begin(), withTrailer.end());
    return handle;
  }

  // Two handles of two varints, at most 10 bytes each, fit in 40 bytes, so the resize only pads.
  // With the 8 bytes after it the footer has LevelDB's fixed length of 48.
  Bytes finish(const Bytes& metaindexHandle, const Bytes& indexHandle) {
    Bytes footer = metaindexHandle;
    footer.insert(footer.end(), indexHandle.begin(), indexHandle.end());
    footer.resize(40, 0);
    putFixed64(footer, 0xdb4775248b80fb57ull);
    file_.insert(file_.end(), footer.begin(), footer.end());
    return file_;
  }

 private:
  const std::vector<BlockPacking>& packings_;
  std::size_t next_ = 0;
  Bytes file_;
};

// Opening the table directly, not through a database, yields the internal keys unchanged, with
// deleted and older entries among them.
std::vector<TableEntry> entriesOfTable(const fs::path& name) {
  leveldb::Env* env = leveldb::Env::Default();
  leveldb::RandomAccessFile* opened = nullptr;
  std::uint64_t size = 0;
  if (!env->GetFileSize(name.string(), &size).ok() ||
      !env->NewRandomAccessFile(name.string(), &opened).ok()) {
    throw std::runtime_error("cannot open " + name.string());
  }
  std::unique_ptr<leveldb::RandomAccessFile> file(opened);
  leveldb::Table* table = nullptr;
  leveldb::Status status = leveldb::Table::Open(leveldb::Options(), file.get(), size, &table);
  if (!status.ok()) {
    throw std::runtime_error("stock LevelDB cannot read " + name.string() + ": " +
                             status.ToString());
  }
  // Declared after file and before the iterator, so destruction runs iterator, table, file, and
  // none outlives what it reads from.
  std::unique_ptr<leveldb::Table> owned(table);
  std::unique_ptr<leveldb::Iterator> it(owned->NewIterator(leveldb::ReadOptions()));
  std::vector<TableEntry> entries;
  for (it->SeekToFirst(); it->Valid(); it->Next()) {
    const leveldb::Slice key = it->key();
    const leveldb::Slice value = it->value();
    // The slices are valid only until the iterator moves, so their bytes are copied.
    entries.push_back({Bytes(key.data(), key.data() + key.size()),
                       Bytes(value.data(), value.data() + value.size())});
  }
  return entries;
}

// A failed open leaves the stream in a failed state, so the one check after the write catches that
// too.
void writeBytes(const fs::path& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + name.string());
  }
}

// A MANIFEST of one edit that says all of version.
Bytes manifestOf(const database::DatabaseVersion& version) {
  Bytes edit;
  putVarint32(edit, 1);
  putLengthPrefixed(edit, database::asBytes(database::kBytewiseComparator));
  putVarint32(edit, 2);
  putVarint64(edit, version.logNumber);
  if (version.prevLogNumber != 0) {
    putVarint32(edit, 9);
    putVarint64(edit, version.prevLogNumber);
  }
  putVarint32(edit, 3);
  putVarint64(edit, version.nextFileNumber);
  putVarint32(edit, 4);
  putVarint64(edit, version.lastSequence);
  for (std::size_t level = 0; level < database::kLevels; ++level) {
    for (const database::TableFile& table : version.levels[level]) {
      putVarint32(edit, 7);
      putVarint32(edit, static_cast<std::uint32_t>(level));
      putVarint64(edit, table.number);
      putVarint64(edit, table.size);
      putLengthPrefixed(edit, table.smallest);
      putLengthPrefixed(edit, table.largest);
    }
  }
  return database::logFileHolding(edit);
}

}  // namespace

// Gives false exactly where packed would throw for want of zstd, so callers can ask first.
bool canPack(BlockPacking packing) {
#if ZORV_WITH_ZSTD
  (void)packing;
  return true;
#else
  return packing != BlockPacking::zstd;
#endif
}

std::vector<std::uint8_t> tableBytes(const std::vector<TableEntry>& entries,
                                     const std::vector<BlockPacking>& packings,
                                     std::size_t blockSize) {
  TableBuilder table(packings);
  BlockBuilder data;
  BlockBuilder index;
  for (const TableEntry& entry : entries) {
    data.add(entry.internalKey, entry.value);
    // A block closes once it reaches blockSize, so it may run over: at 4096, entries of 1500 bytes
    // close it after the third, at 4500.
    if (data.size() >= blockSize) {
      // Copied first, because finish clears the builder's last key.
      const Bytes lastKey = data.lastKey();
      index.add(lastKey, table.write(data.finish()));
    }
  }
  if (!data.empty()) {
    const Bytes lastKey = data.lastKey();
    index.add(lastKey, table.write(data.finish()));
  }
  // The metaindex is an empty block but still takes its turn: with packings none and zlib and two
  // data blocks, it is stored plain and the index with zlib.
  const Bytes metaindex = table.write(BlockBuilder().finish());
  const Bytes indexHandle = table.write(index.finish());
  return table.finish(metaindex, indexHandle);
}

void rewriteTables(const fs::path& folder, const std::vector<BlockPacking>& packings,
                   std::size_t onlyEvery) {
  FileResult<std::string> current = database::readCurrent(folder.string());
  if (!current.ok()) {
    throw std::runtime_error(describe(current.failure()));
  }
  const fs::path oldManifest = folder / current.value();
  FileResult<database::DatabaseVersion> read = database::readManifest(oldManifest.string());
  if (!read.ok()) {
    throw std::runtime_error(describe(read.failure()));
  }
  database::DatabaseVersion version = read.value();
  for (std::vector<database::TableFile>& level : version.levels) {
    for (database::TableFile& table : level) {
      // With onlyEvery 3, tables 3 and 6 are rewritten while 4 and 5 stay. It must not be 0.
      if (table.number % onlyEvery != 0) {
        continue;
      }
      const fs::path name = folder / database::numberedName(table.number, ".ldb");
      // The old table is read completely before its file is overwritten under the same name.
      const Bytes rewritten = tableBytes(entriesOfTable(name), packings);
      writeBytes(name, rewritten);
      table.size = rewritten.size();
    }
  }
  // Incremented before manifestOf runs, so if the next number was 12, the manifest takes 12 and
  // records 13 as next.
  const std::uint64_t manifestNumber = version.nextFileNumber++;
  const std::string manifestName = "MANIFEST-" + database::numberedName(manifestNumber, "");
  writeBytes(folder / manifestName, manifestOf(version));
  const std::string currentText = manifestName + "\n";
  writeBytes(folder / "CURRENT", Bytes(currentText.begin(), currentText.end()));
  // Removed last, when CURRENT already names the new manifest.
  fs::remove(oldManifest);
}

}  // namespace fixture
