/*
 * Builds a zip archive in memory. For each entry zipOf appends a local header, the name and the
 * data to the output, and collects a matching central record on the side. The central records
 * follow once all entries are written, then the end record that says where they start. Fixed times
 * make equal input give equal headers.
 */
#include "ZipWriter.h"

#include <zlib.h>

#include <stdexcept>

namespace fixture {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kVersionNeeded = 20;
// 2021-06-01 12:00:00 as MS-DOS writes it: a fixed time, so that the same world zips alike.
constexpr std::uint16_t kDosTime = 12 << 11;
// The year since 1980 sits above bit 9, the month above bit 5 and the day below: 41, 6 and 1 give
// 0x52c1.
constexpr std::uint16_t kDosDate = ((2021 - 1980) << 9) | (6 << 5) | 1;

// Low byte first, as zip requires: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
void put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xff));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put32(Bytes& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

void putText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

Bytes rawDeflate(const Bytes& bytes) {
  z_stream stream{};
  // The negative window size asks for raw deflate data without zlib's header and checksum, which a
  // zip entry must not have.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // With room for the worst case, a single deflate call with Z_FINISH can complete the stream.
  Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // Checked only after deflateEnd, so zlib's memory is released before the throw too.
  if (result != Z_STREAM_END) {
    throw std::runtime_error("deflate did not finish");
  }
  return out;
}

std::uint32_t crcOf(const Bytes& bytes) {
  return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// The fields a local header and a central record share, from "version needed" to the name's
// length.
void putCommonFields(Bytes& out, std::uint16_t method, std::uint32_t crc, std::size_t packed,
                     std::size_t size, const std::string& name) {
  put16(out, kVersionNeeded);
  put16(out, 0);  // no flags: names are plain ASCII
  put16(out, method);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, crc);
  put32(out, static_cast<std::uint32_t>(packed));
  put32(out, static_cast<std::uint32_t>(size));
  put16(out, static_cast<std::uint32_t>(name.size()));
}

}  // namespace

Bytes zipOf(const std::vector<ZipEntry>& entries) {
  Bytes out;
  Bytes central;
  for (const ZipEntry& entry : entries) {
    // A name ending in "/" is a folder and is stored even when the entry asks for deflate.
    const bool deflated = entry.deflated && !entry.name.ends_with("/");
    const Bytes data = deflated ? rawDeflate(entry.bytes) : entry.bytes;
    const std::uint16_t method = deflated ? kDeflated : kStored;
    // The checksum covers the original bytes, not the packed ones.
    const std::uint32_t crc = crcOf(entry.bytes);
    // Taken before the local header is written, since the central record must point at its start.
    // A first entry named "a" with 3 stored bytes takes 30 + 1 + 3 bytes, so the second one's
    // offset is 34.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());

    put32(out, 0x04034b50);
    putCommonFields(out, method, crc, data.size(), entry.bytes.size(), entry.name);
    put16(out, 0);  // no extra field
    putText(out, entry.name);
    out.insert(out.end(), data.begin(), data.end());

    put32(central, 0x02014b50);
    put16(central, kVersionNeeded);  // made by: MS-DOS, as the version needed
    putCommonFields(central, method, crc, data.size(), entry.bytes.size(), entry.name);
    put16(central, 0);                                     // extra field
    put16(central, 0);                                     // comment
    put16(central, 0);                                     // disk
    put16(central, 0);                                     // internal attributes
    put32(central, entry.name.ends_with("/") ? 0x10 : 0);  // MS-DOS: a folder, or a file
    put32(central, offset);
    putText(central, entry.name);
  }
  // Must be read before the central records are appended, while the size of out is still where
  // they begin.
  const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  put32(out, 0x06054b50);
  put16(out, 0);  // this disk
  put16(out, 0);  // the central directory's disk
  // The count goes in twice: entries on this disk, then entries in total, which are equal in an
  // archive of one piece.
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, centralOffset);
  put16(out, 0);  // no comment
  return out;
}

}  // namespace fixture
