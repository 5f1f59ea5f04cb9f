#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>

// A file read or written one byte at a time, or a span at a time where the copy loops can.
// This is on every byte of every pass, so the byte and span operations are inline and work on
// our own buffer; the file is only touched once a buffer is used up or full.
class ByteStream {
 public:
  static constexpr int kEndOfFile = -1;
  // Bytes read from or written to the file at a time.
  static constexpr std::size_t kBufferSize = 1 << 16;

  static ByteStream openForReading(const std::string& name);
  // Creates the file, or truncates it if it exists.
  static ByteStream create(const std::string& name);

  ByteStream() = default;  // a closed stream

  ByteStream(ByteStream&& other) noexcept;
  ByteStream& operator=(ByteStream&& other) noexcept;
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  ~ByteStream();

  bool isOpen() const { return file_ != nullptr; }

  // The next byte, 0 to 255, or kEndOfFile. A read error also ends the stream, and failed()
  // tells it apart from a real end of file.
  int readByte() {
    if (next_ < end_) {
      return *next_++;
    }
    return refill();
  }

  // Writes the low 8 bits of value.
  void writeByte(int value) {
    if (next_ == end_) {
      flushBuffer();
    }
    *next_++ = static_cast<std::uint8_t>(value);
  }

  // Span access for the copy loops, which move runs of bytes at a time. Reading then writing
  // a span this way is the same as reading and writing its bytes one by one.

  // The bytes read from the file and not yet taken; empty once they are all taken.
  std::span<const std::uint8_t> buffered() const { return {next_, end_}; }
  // Refills buffered() when it is empty; false when the file has ended (or a read failed).
  bool fill() { return next_ < end_ || refillBuffer(); }
  // Takes the first count bytes of buffered().
  void take(std::size_t count) { next_ += count; }

  // Writes bytes as if one by one.
  void writeBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
      return;
    }
    if (bytes.size() <= static_cast<std::size_t>(end_ - next_)) {
      std::memcpy(next_, bytes.data(), bytes.size());
      next_ += bytes.size();
    } else {
      writeBytesPastBuffer(bytes);
    }
  }

  // True once any read, write or flush has failed.
  bool failed() const { return failed_; }

  // Pushes everything written so far down to the disk itself, not only to the system.
  bool syncToDisk();

  // Closes the file; false when anything about the stream failed, the close included.
  bool close();

 private:
  enum class Mode { read, write };
  ByteStream(std::FILE* file, Mode mode);

  int refill();
  bool refillBuffer();
  void flushBuffer();
  void writeBytesPastBuffer(std::span<const std::uint8_t> bytes);

  std::FILE* file_ = nullptr;
  Mode mode_ = Mode::read;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint8_t* next_ = nullptr;
  std::uint8_t* end_ = nullptr;  // reading: end of valid data; writing: end of the buffer
  bool failed_ = false;
};
