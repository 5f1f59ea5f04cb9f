#include "worldfile/ByteStream.h"

#include <cassert>
#include <new>
#include <utility>

namespace {

// How much is written between two hints to start writing it out.
constexpr std::uint64_t kWritebackStep = std::uint64_t{16} << 20;

constexpr std::align_val_t kBufferAlignment{4096};

std::uint8_t* newAlignedBuffer() {
  return static_cast<std::uint8_t*>(::operator new[](ByteStream::kBufferSize, kBufferAlignment));
}

}  // namespace

OrFailure<ByteStream> ByteStream::openForReading(const std::string& name) {
  platform::Result<platform::FileHandle> opened = platform::openForReading(name);
  if (!opened.ok()) {
    return FileOutcome::failure(FileOutcome::Problem::cannotOpen, name, opened.error());
  }
  return ByteStream(opened.value(), name, Mode::read);
}

ByteStream ByteStream::writingTo(platform::FileHandle file, std::string name) {
  return ByteStream(file, std::move(name), Mode::write);
}

ByteStream::ByteStream(platform::FileHandle file, std::string name, Mode mode)
    : file_(file), name_(std::move(name)), mode_(mode), buffer_(newAlignedBuffer()) {
  next_ = buffer_.get();
  end_ = mode_ == Mode::read ? next_ : next_ + kBufferSize;
}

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
      writebackStart_(other.writebackStart_) {}

ByteStream& ByteStream::operator=(ByteStream&& other) noexcept {
  if (this != &other) {
    assert(mode_ == Mode::read || file_ == platform::kNoFile);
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
  }
  return *this;
}

void ByteStream::AlignedDelete::operator()(std::uint8_t* buffer) const {
  ::operator delete[](buffer, kBufferAlignment);
}

ByteStream::~ByteStream() {
  assert(mode_ == Mode::read || file_ == platform::kNoFile);
  (void)closeFile();
}

void ByteStream::recordFailure(int error) {
  if (error_ == 0) {
    error_ = error;
  }
}

int ByteStream::refill() {
  return refillBuffer() ? *next_++ : kEndOfFile;
}

bool ByteStream::refillBuffer() {
  if (mode_ != Mode::read || error_ != 0) {
    return false;
  }
  platform::Result<std::size_t> got = platform::readSome(file_, buffer_.get(), kBufferSize);
  if (!got.ok()) {
    recordFailure(got.error());
    return false;
  }
  if (got.value() == 0) {
    return false;
  }
  next_ = buffer_.get();
  end_ = next_ + got.value();
  return true;
}

void ByteStream::flushBuffer() {
  std::size_t pending = static_cast<std::size_t>(next_ - buffer_.get());
  // After a failure the bytes are dropped: the stream reports the failure at close either way.
  if (pending > 0 && error_ == 0) {
    recordFailure(platform::writeAll(file_, buffer_.get(), pending));
    countWritten(pending);
  }
  next_ = buffer_.get();
}

void ByteStream::overwrite(std::uint64_t position, std::span<const std::uint8_t> bytes) {
  assert(mode_ == Mode::write && position + bytes.size() <= this->position());
  if (position >= written_) {
    std::memcpy(buffer_.get() + (position - written_), bytes.data(), bytes.size());
    return;
  }
  // Some of them are in the file already: the buffer goes first, so that the file ends where
  // the stream does, and the stream's next bytes follow there.
  flushBuffer();
  if (error_ == 0) {
    recordFailure(platform::moveTo(file_, position));
  }
  if (error_ == 0) {
    recordFailure(platform::writeAll(file_, bytes.data(), bytes.size()));
  }
  if (error_ == 0) {
    recordFailure(platform::moveTo(file_, written_));
  }
}

void ByteStream::countWritten(std::uint64_t count) {
  written_ += count;
  if (writebackAsWritten_ && written_ - writebackStart_ >= kWritebackStep) {
    platform::startWriteback(file_, writebackStart_, written_ - writebackStart_);
    writebackStart_ = written_;
  }
}

void ByteStream::wroteElsewhere(std::uint64_t count) {
  flushBuffer();
  countWritten(count);
}

void ByteStream::startWriteback() {
  flushBuffer();
  if (written_ > writebackStart_) {
    platform::startWriteback(file_, writebackStart_, written_ - writebackStart_);
    writebackStart_ = written_;
  }
}

void ByteStream::syncToDisk() {
  flushBuffer();
  if (error_ == 0) {
    recordFailure(platform::syncFile(file_));
    syncFailed_ = error_ != 0;
  }
}

FileOutcome ByteStream::outcome() const {
  if (error_ == 0) {
    return FileOutcome::ok();
  }
  if (syncFailed_) {
    return FileOutcome::failure(FileOutcome::Problem::cannotSync, name_, error_);
  }
  return FileOutcome::failure(
      mode_ == Mode::read ? FileOutcome::Problem::readFailed : FileOutcome::Problem::writeFailed,
      name_, error_);
}

FileOutcome ByteStream::close() {
  return closeFile();
}

FileOutcome ByteStream::closeFile() {
  if (file_ == platform::kNoFile) {
    return FileOutcome::ok();
  }
  if (mode_ == Mode::write) {
    flushBuffer();
  }
  recordFailure(platform::closeFile(file_));
  file_ = platform::kNoFile;
  buffer_.reset();
  next_ = end_ = nullptr;
  return outcome();
}
