#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A file read or written one byte at a time. This is on every byte of every pass, so the byte
// operations are inline and work on our own buffer; the file is only touched once a buffer is
// used up or full.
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
  void flushBuffer();

  std::FILE* file_ = nullptr;
  Mode mode_ = Mode::read;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint8_t* next_ = nullptr;
  std::uint8_t* end_ = nullptr;  // reading: end of valid data; writing: end of the buffer
  bool failed_ = false;
};
