#include "worldfile/ByteStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "worldfile/Platform.h"

ByteStream ByteStream::openForReading(const std::string& name) {
  return ByteStream(std::fopen(name.c_str(), "rb"), Mode::read);
}

ByteStream ByteStream::create(const std::string& name) {
  return ByteStream(std::fopen(name.c_str(), "wb"), Mode::write);
}

ByteStream::ByteStream(std::FILE* file, Mode mode) : file_(file), mode_(mode) {
  if (file_ == nullptr) {
    return;
  }
  // Our own buffer does the batching; a second one inside stdio would only copy twice.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  buffer_ = std::make_unique<std::uint8_t[]>(kBufferSize);
  next_ = buffer_.get();
  end_ = mode_ == Mode::read ? next_ : next_ + kBufferSize;
}

ByteStream::ByteStream(ByteStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      mode_(other.mode_),
      buffer_(std::move(other.buffer_)),
      next_(std::exchange(other.next_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      failed_(other.failed_) {}

ByteStream& ByteStream::operator=(ByteStream&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::exchange(other.file_, nullptr);
    mode_ = other.mode_;
    buffer_ = std::move(other.buffer_);
    next_ = std::exchange(other.next_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    failed_ = other.failed_;
  }
  return *this;
}

ByteStream::~ByteStream() {
  close();
}

int ByteStream::refill() {
  return refillBuffer() ? *next_++ : kEndOfFile;
}

bool ByteStream::refillBuffer() {
  if (file_ == nullptr || mode_ != Mode::read || failed_) {
    return false;
  }
  std::size_t got = std::fread(buffer_.get(), 1, kBufferSize, file_);
  if (got == 0) {
    if (std::ferror(file_)) {
      failed_ = true;
    }
    return false;
  }
  next_ = buffer_.get();
  end_ = next_ + got;
  return true;
}

void ByteStream::flushBuffer() {
  std::size_t pending = static_cast<std::size_t>(next_ - buffer_.get());
  if (pending > 0 && !failed_ && std::fwrite(buffer_.get(), 1, pending, file_) != pending) {
    failed_ = true;
  }
  // After a failure the bytes are dropped: the stream reports failure at close either way.
  next_ = buffer_.get();
}

void ByteStream::writeBytesPastBuffer(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (next_ == end_) {
      flushBuffer();
    }
    if (next_ == buffer_.get() && bytes.size() >= kBufferSize) {
      // Whole buffers go to the file straight from where they are.
      std::size_t whole = bytes.size() - bytes.size() % kBufferSize;
      if (!failed_ && std::fwrite(bytes.data(), 1, whole, file_) != whole) {
        failed_ = true;
      }
      bytes = bytes.subspan(whole);
      continue;
    }
    std::size_t room = std::min(bytes.size(), static_cast<std::size_t>(end_ - next_));
    std::memcpy(next_, bytes.data(), room);
    next_ += room;
    bytes = bytes.subspan(room);
  }
}

bool ByteStream::syncToDisk() {
  if (file_ == nullptr || mode_ != Mode::write) {
    return false;
  }
  flushBuffer();
  if (!failed_ && (std::fflush(file_) != 0 || !platform::syncFile(file_))) {
    failed_ = true;
  }
  return !failed_;
}

bool ByteStream::close() {
  if (file_ == nullptr) {
    return false;
  }
  if (mode_ == Mode::write) {
    flushBuffer();
  }
  if (std::fclose(file_) != 0) {
    failed_ = true;
  }
  file_ = nullptr;
  buffer_.reset();
  next_ = end_ = nullptr;
  return !failed_;
}
