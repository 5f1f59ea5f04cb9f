/*
 * Moves bytes between callers and a file or memory through one buffer, so that the system is
 * called about once per 65536 bytes rather than once per byte. Reads take from next_ up to end_
 * and refill when the two meet; writes fill the same span and flush when it is full. The first
 * failure is kept in error_, after which refills and flushes touch the file no more, and outcome()
 * or close() reports it. For a writer, written_ counts what has left the buffer, so the stream's
 * end is written_ plus what is still buffered. Closing flushes a writer's last bytes before the
 * file is let go.
 */
#include "worldfile/ByteStream.h"

#include <cassert>
#include <new>
#include <utility>

namespace {

// How much is written between two hints to start writing it out.
constexpr std::uint64_t kWritebackStep = std::uint64_t{16} << 20;

// The aligned new and its matching delete must both be given this value, so AlignedDelete uses it
// too.
constexpr std::align_val_t kBufferAlignment{4096};

std::uint8_t* newAlignedBuffer() {
  return static_cast<std::uint8_t*>(::operator new[](ByteStream::kBufferSize, kBufferAlignment));
}

}  // namespace

FileResult<ByteStream> ByteStream::openForReading(const std::string& name) {
  platform::Result<platform::FileHandle> opened = platform::openForReading(name);
  if (!opened.ok()) {
    return FileFailure(FileFailure::Problem::cannotOpen, name, opened.error());
  }
  return ByteStream(opened.value(), name, Mode::read);
}

ByteStream ByteStream::writingTo(platform::FileHandle file, std::string name) {
  return ByteStream(file, std::move(name), Mode::write);
}

ByteStream ByteStream::reading(std::span<const std::uint8_t> bytes, std::string name) {
  // No buffer is allocated: next_ and end_ span the caller's own bytes, and reaching the end is
  // the end of the stream.
  ByteStream stream(InMemory{}, std::move(name), Mode::read);
  // A stream that reads never writes through its pointers: the bytes stay as they are.
  stream.next_ = const_cast<std::uint8_t*>(bytes.data());
  stream.end_ = stream.next_ + bytes.size();
  return stream;
}

ByteStream ByteStream::writingInto(std::vector<std::uint8_t>& bytes, std::string name) {
  ByteStream stream(InMemory{}, std::move(name), Mode::write);
  // Writes still gather in a buffer here, so the vector lags behind the stream until a flush or
  // the close.
  stream.buffer_.reset(newAlignedBuffer());
  stream.next_ = stream.buffer_.get();
  stream.end_ = stream.next_ + kBufferSize;
  stream.memoryOut_ = &bytes;
  return stream;
}

ByteStream::ByteStream(InMemory, std::string name, Mode mode)
    : name_(std::move(name)), mode_(mode), inMemory_(true) {}

ByteStream::ByteStream(platform::FileHandle file, std::string name, Mode mode)
    : file_(file), name_(std::move(name)), mode_(mode), buffer_(newAlignedBuffer()) {
  next_ = buffer_.get();
  // A reader starts with an empty span, so its first read goes to the file; a writer starts with
  // the whole buffer free.
  end_ = mode_ == Mode::read ? next_ : next_ + kBufferSize;
}

// The source is left with no file and not in memory, so its destructor closes nothing. The buffer
// keeps its address when its ownership moves, which keeps the copied next_ and end_ valid.
ByteStream::ByteStream(ByteStream&& other) noexcept
    : file_(std::exchange(other.file_, platform::kNoFile)),
      name_(std::move(other.name_)),
      mode_(other.mode_),
      buffer_(std::move(other.buffer_)),
      next_(std::exchange(other.next_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      error_(other.error_),
      syncFailed_(other.syncFailed_),
      writebackAsWritten_(other.writebackAsWritten_),
      written_(other.written_),
      writebackStart_(other.writebackStart_),
      inMemory_(std::exchange(other.inMemory_, false)),
      memoryOut_(std::exchange(other.memoryOut_, nullptr)) {}

ByteStream& ByteStream::operator=(ByteStream&& other) noexcept {
  if (this != &other) {
    assert(mode_ == Mode::read || !isOpen());
    // Only a stream that reads can still be open here (a writer is closed by its owner, who
    // reads how it went): its close loses nothing.
    (void)closeFile();
    file_ = std::exchange(other.file_, platform::kNoFile);
    name_ = std::move(other.name_);
    mode_ = other.mode_;
    buffer_ = std::move(other.buffer_);
    next_ = std::exchange(other.next_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    error_ = other.error_;
    syncFailed_ = other.syncFailed_;
    writebackAsWritten_ = other.writebackAsWritten_;
    written_ = other.written_;
    writebackStart_ = other.writebackStart_;
    inMemory_ = std::exchange(other.inMemory_, false);
    memoryOut_ = std::exchange(other.memoryOut_, nullptr);
  }
  return *this;
}

void ByteStream::AlignedDelete::operator()(std::uint8_t* buffer) const {
  ::operator delete[](buffer, kBufferAlignment);
}

ByteStream::~ByteStream() {
  assert(mode_ == Mode::read || !isOpen());
  (void)closeFile();  // as in the move above: only a reader is still open, and loses nothing
}

void ByteStream::recordFailure(int error) {
  // A later error never hides the first. A call that went well passes 0, which changes nothing.
  if (error_ == 0) {
    error_ = error;
  }
}

int ByteStream::refill() {
  return refillBuffer() ? *next_++ : kEndOfFile;
}

bool ByteStream::refillBuffer() {
  // Bytes in memory are all buffered from the start.
  if (mode_ != Mode::read || error_ != 0 || inMemory_) {
    return false;
  }
  platform::Result<std::size_t> got = platform::readSome(file_, buffer_.get(), kBufferSize);
  if (!got.ok()) {
    recordFailure(got.error());
    return false;
  }
  // Nothing read without an error is the end of the file: error_ stays 0, so outcome() is still
  // ok.
  if (got.value() == 0) {
    return false;
  }
  next_ = buffer_.get();
  // A read may give less than a full buffer, so end_ follows the count received, not the buffer's
  // size.
  end_ = next_ + got.value();
  return true;
}

void ByteStream::flushBuffer() {
  std::size_t pending = static_cast<std::size_t>(next_ - buffer_.get());
  // After a failure the bytes are dropped: the stream reports the failure at close either way.
  if (pending > 0 && error_ == 0) {
    if (memoryOut_ != nullptr) {
      memoryOut_->insert(memoryOut_->end(), buffer_.get(), buffer_.get() + pending);
    } else {
      recordFailure(platform::writeAll(file_, buffer_.get(), pending));
    }
    countWritten(pending);
  }
  // Done after a failure too, so that writeByte and writeBytes always find room after a flush.
  next_ = buffer_.get();
}

void ByteStream::overwrite(std::uint64_t position, std::span<const std::uint8_t> bytes) {
  assert(mode_ == Mode::write && position + bytes.size() <= this->position());
  // All of the range is still in the buffer: with written_ at 65536, position 65540 is offset 4
  // there.
  if (position >= written_) {
    std::memcpy(buffer_.get() + (position - written_), bytes.data(), bytes.size());
    return;
  }
  // Some of them are in the file already: the buffer goes first, so that the file ends where
  // the stream does, and the stream's next bytes follow there.
  flushBuffer();
  if (memoryOut_ != nullptr) {
    std::memcpy(memoryOut_->data() + position, bytes.data(), bytes.size());
    return;
  }
  if (error_ == 0) {
    recordFailure(platform::moveTo(file_, position));
  }
  if (error_ == 0) {
    recordFailure(platform::writeAll(file_, bytes.data(), bytes.size()));
  }
  // Later flushes write wherever the file stands, so without this move they would land on bytes
  // already written. written_ is not raised, since the bytes replaced others.
  if (error_ == 0) {
    recordFailure(platform::moveTo(file_, written_));
  }
}

void ByteStream::countWritten(std::uint64_t count) {
  written_ += count;
  // The step is 16777216 bytes, or 256 full buffers; each hint covers only what came after the one
  // before.
  if (writebackAsWritten_ && !inMemory_ && written_ - writebackStart_ >= kWritebackStep) {
    platform::startWriteback(file_, writebackStart_, written_ - writebackStart_);
    writebackStart_ = written_;
  }
}

void ByteStream::wroteElsewhere(std::uint64_t count) {
  flushBuffer();
  // These bytes never pass through the buffer, so counting them is what keeps position() in step
  // with the file.
  countWritten(count);
}

void ByteStream::startWriteback() {
  flushBuffer();
  if (!inMemory_ && written_ > writebackStart_) {
    platform::startWriteback(file_, writebackStart_, written_ - writebackStart_);
    writebackStart_ = written_;
  }
}

void ByteStream::syncToDisk() {
  flushBuffer();
  if (error_ == 0 && !inMemory_) {
    recordFailure(platform::syncFile(file_));
    // error_ was 0 just before the sync, so a failure here can only be the sync's own; outcome()
    // then tells it apart from a failed write.
    syncFailed_ = error_ != 0;
  }
}

FileOutcome ByteStream::outcome() const {
  if (error_ == 0) {
    return FileOutcome();
  }
  if (syncFailed_) {
    return FileFailure(FileFailure::Problem::cannotSync, name_, error_);
  }
  return FileFailure(
      mode_ == Mode::read ? FileFailure::Problem::readFailed : FileFailure::Problem::writeFailed,
      name_, error_);
}

FileOutcome ByteStream::close() {
  return closeFile();
}

bool ByteStream::isOpen() const {
  // A stream in memory has no file handle, so its flag counts as open; otherwise closing it would
  // skip the last flush.
  return file_ != platform::kNoFile || inMemory_;
}

FileOutcome ByteStream::closeFile() {
  // A second close does nothing and returns ok even when the first one failed; outcome() still
  // holds that failure.
  if (!isOpen()) {
    return FileOutcome();
  }
  if (mode_ == Mode::write) {
    // Must come before the file is closed and memoryOut_ is cleared, as the flush needs one of
    // them.
    flushBuffer();
  }
  if (!inMemory_) {
    recordFailure(platform::closeFile(file_));
  }
  // The handle is forgotten even when closing it failed, so the destructor never closes it again.
  file_ = platform::kNoFile;
  inMemory_ = false;
  memoryOut_ = nullptr;
  buffer_.reset();
  next_ = end_ = nullptr;
  return outcome();
}
