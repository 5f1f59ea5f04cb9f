#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "worldfile/FileOutcome.h"

// A file read or written one byte at a time, or a span at a time where the copy loops can.
// This is on every byte of every pass, so the byte and span operations are inline and work on
// our own buffer; the file is only touched once a buffer is used up or full. A stream is
// always open: it exists only once its file has been opened (or is an empty moved-from shell).
// A stream can also read bytes in memory or write into a growing byte vector, with no file and
// no call to the system: the same passes then run on a record, or in a test, as on a file.
// A stream that writes must be closed by its owner, who reads how the writing went: dropping
// one still open would lose that, and debug builds stop there.
class ByteStream {
 public:
  static constexpr int kEndOfFile = -1;
  // Bytes read from or written to the file at a time.
  static constexpr std::size_t kBufferSize = 1 << 16;

  // The stream, or why the file could not be opened.
  static FileResult<ByteStream> openForReading(const std::string& name);
  // Writes into a file just created for it, which it closes.
  static ByteStream writingTo(platform::FileHandle file, std::string name);
  // Reads bytes, which must outlive the stream; name is what its outcome calls it.
  static ByteStream reading(std::span<const std::uint8_t> bytes, std::string name);
  // Appends what is written to bytes, which must outlive the stream; close() hands the last
  // of them over.
  static ByteStream writingInto(std::vector<std::uint8_t>& bytes, std::string name);

  ByteStream(ByteStream&& other) noexcept;
  ByteStream& operator=(ByteStream&& other) noexcept;
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  ~ByteStream();

  // The next byte, 0 to 255, or kEndOfFile. A read error also ends the stream; close() then
  // reports it.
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
    while (bytes.size() > static_cast<std::size_t>(end_ - next_)) {
      std::size_t room = static_cast<std::size_t>(end_ - next_);
      std::memcpy(next_, bytes.data(), room);
      next_ += room;
      bytes = bytes.subspan(room);
      flushBuffer();
    }
    if (!bytes.empty()) {
      std::memcpy(next_, bytes.data(), bytes.size());
      next_ += bytes.size();
    }
  }

  // Writing: the bytes written so far, which is where the next one goes.
  std::uint64_t position() const {
    return written_ + static_cast<std::uint64_t>(next_ - buffer_.get());
  }
  // Writing: puts bytes in place of those written at position, which must all have been written.
  // Those still in the buffer change there; those handed to the system are written again at
  // their place in the file, and the stream goes on at its end.
  void overwrite(std::uint64_t position, std::span<const std::uint8_t> bytes);

  // For a file that will be synced: have the system start writing it out every so often
  // while it is written, so that the sync at the end has less left to wait for.
  void startWritebackAsWritten() { writebackAsWritten_ = true; }
  // Hands what is written to the system and has it start writing all of it out now.
  void startWriteback();

  // Pushes everything written so far down to the disk itself, not only to the system.
  void syncToDisk();

  // Takes note of a failed call that someone else made on the stream's file; like the
  // stream's own failures, it is reported by outcome() and close().
  void failWith(int error) { recordFailure(error); }
  // Takes note of bytes someone else wrote to the stream's file, such as a copy in the
  // kernel, so that they are written out like the stream's own.
  void wroteElsewhere(std::uint64_t count);

  // Whether everything so far went well: the first failed call and its reason if not.
  FileOutcome outcome() const;

  // Closes the file. Not ok when anything about the stream failed, the close included: the
  // first failed call and the system's reason for it.
  FileOutcome close();

  // For calls the stream has no form for, such as copies in the kernel.
  platform::FileHandle handle() const { return file_; }
  const std::string& name() const { return name_; }

 private:
  enum class Mode { read, write };
  ByteStream(platform::FileHandle file, std::string name, Mode mode);
  // In memory: memory is what is read, or the vector written into.
  struct InMemory {};
  ByteStream(InMemory, std::string name, Mode mode);

  bool isOpen() const;
  int refill();
  bool refillBuffer();
  void flushBuffer();
  void countWritten(std::uint64_t count);
  void recordFailure(int error);
  void recordFailure(const platform::Status& status) { recordFailure(status.error()); }
  FileOutcome closeFile();

  platform::FileHandle file_ = platform::kNoFile;
  std::string name_;
  Mode mode_ = Mode::read;
  // Page-aligned, as the file system's own pages are: copies between buffers that sit at
  // different offsets within a page can run many times slower on some processors.
  struct AlignedDelete {
    void operator()(std::uint8_t* buffer) const;
  };
  std::unique_ptr<std::uint8_t[], AlignedDelete> buffer_;
  std::uint8_t* next_ = nullptr;
  std::uint8_t* end_ = nullptr;  // reading: end of valid data; writing: end of the buffer
  int error_ = 0;                // the first failed call's error number
  bool syncFailed_ = false;      // that call was the sync, not a write
  bool writebackAsWritten_ = false;
  std::uint64_t written_ = 0;         // bytes handed to the system
  std::uint64_t writebackStart_ = 0;  // where the next writeback hint starts
  bool inMemory_ = false;
  std::vector<std::uint8_t>* memoryOut_ = nullptr;  // writing in memory: where the bytes go
};

// What a pass from in into out gives: value, unless either stream failed. The input's failure is
// the one told when both did: a read that fails ends the pass, and what it wrote then is cut short.
inline FileOutcome outcomeOfPass(const ByteStream& in, const ByteStream& out) {
  FileOutcome read = in.outcome();
  return read.ok() ? out.outcome() : read;
}

template <class T>
FileResult<T> resultOfPass(const ByteStream& in, const ByteStream& out, T value) {
  if (FileOutcome passed = outcomeOfPass(in, out); !passed.ok()) {
    return passed.failure();
  }
  return value;
}

// What read gives over the file name, opened for it and closed after: the open's failure, then
// read's own, then the close's.
template <class T, class Read>
FileResult<T> readingFile(const std::string& name, const Read& read) {
  FileResult<ByteStream> opened = ByteStream::openForReading(name);
  if (!opened.ok()) {
    return opened.failure();
  }
  FileResult<T> result = read(opened.value());
  FileOutcome closed = opened.value().close();
  if (result.ok() && !closed.ok()) {
    return closed.failure();
  }
  return result;
}
