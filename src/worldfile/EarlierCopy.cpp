#include "worldfile/EarlierCopy.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/FileSystem.h"
#include "worldfile/ByteStream.h"
#include "worldfile/FileNames.h"

namespace {

bool isPlainFile(const std::string& name) {
  std::error_code error;
  return std::filesystem::symlink_status(name, error).type() == std::filesystem::file_type::regular;
}

// The number of a name level.dat.copy.N, N one or more decimal digits with no leading zero.
std::optional<std::uint64_t> numberOf(const std::string& name) {
  const std::string prefix = files::kStartCopy + ".";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  const std::string digits = name.substr(prefix.size());
  if (digits.size() > 18 || digits.front() == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoull(digits);
}

std::uint64_t nextNumber() {
  std::uint64_t highest = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    if (std::optional<std::uint64_t> number = numberOf(entry.path().filename().string())) {
      highest = std::max(highest, *number);
    }
  }
  return highest + 1;
}

// Whether the two files hold other bytes: files of other sizes do, else they are read a
// buffer at a time.
OrFailure<bool> differ(const std::string& one, const std::string& other) {
  std::error_code oneError;
  std::error_code otherError;
  const std::uintmax_t oneSize = std::filesystem::file_size(one, oneError);
  const std::uintmax_t otherSize = std::filesystem::file_size(other, otherError);
  if (!oneError && !otherError && oneSize != otherSize) {
    return true;
  }
  OrFailure<ByteStream> a = ByteStream::openForReading(one);
  if (!a.ok()) {
    return a.failure();
  }
  OrFailure<ByteStream> b = ByteStream::openForReading(other);
  if (!b.ok()) {
    return b.failure();
  }
  bool different = false;
  while (!different) {
    const bool aHas = a.value().fill();
    const bool bHas = b.value().fill();
    if (!aHas || !bHas) {
      different = aHas != bHas;
      break;
    }
    const std::size_t count = std::min(a.value().buffered().size(), b.value().buffered().size());
    different = std::memcmp(a.value().buffered().data(), b.value().buffered().data(), count) != 0;
    a.value().take(count);
    b.value().take(count);
  }
  FileOutcome readA = a.value().close();
  FileOutcome readB = b.value().close();
  if (!readA.isOk()) {
    return readA;
  }
  if (!readB.isOk()) {
    return readB;
  }
  return different;
}

bool isEmpty(const std::string& name) {
  std::error_code error;
  return std::filesystem::file_size(name, error) == 0 && !error;
}

}  // namespace

OrFailure<std::optional<std::uint64_t>> keepEarlierStartCopy() {
  platform::Result<platform::FileKind> world = platform::kindOf(files::kWorld);
  if (!world.ok() || world.value() != platform::FileKind::regular ||
      !isPlainFile(files::kStartCopy) || isEmpty(files::kStartCopy)) {
    return std::optional<std::uint64_t>();
  }
  OrFailure<bool> different = differ(files::kStartCopy, files::kWorld);
  if (!different.ok()) {
    return different.failure();
  }
  if (!different.value()) {
    return std::optional<std::uint64_t>();
  }
  const std::uint64_t number = nextNumber();
  const std::string kept = files::kStartCopy + "." + std::to_string(number);
  if (platform::Status renamed = platform::renameOver(files::kStartCopy, kept); !renamed.ok()) {
    return FileOutcome::failure(FileOutcome::Problem::cannotRename, files::kStartCopy,
                                renamed.error());
  }
  // The start copy is about to take the name: the rename must be on the disk first.
  if (platform::Status synced = platform::syncFolder("."); !synced.ok()) {
    return FileOutcome::failure(FileOutcome::Problem::cannotSync, "this folder", synced.error());
  }
  return std::optional<std::uint64_t>(number);
}
