#include "worldfile/EarlierCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/FileSystem.h"
#include "worldfile/ByteStream.h"
#include "worldfile/FileNames.h"
#include "worldfile/NumberedNames.h"

namespace {

// The number the earlier copy is kept under, in decimal; none when none was kept.
using KeptNumber = std::optional<std::string>;

// Whether the two open files hold other bytes: files of other sizes do, else they are read a
// buffer at a time.
FileResult<bool> differ(ByteStream& a, ByteStream& b, std::uint64_t sizeA, std::uint64_t sizeB) {
  if (sizeA != sizeB) {
    return true;
  }
  bool different = false;
  while (!different) {
    const bool aHas = a.fill();
    const bool bHas = b.fill();
    if (!aHas || !bHas) {
      different = aHas != bHas;
      break;
    }
    const std::size_t count = std::min(a.buffered().size(), b.buffered().size());
    different = std::memcmp(a.buffered().data(), b.buffered().data(), count) != 0;
    a.take(count);
    b.take(count);
  }
  FileOutcome readA = a.close();
  FileOutcome readB = b.close();
  if (!readA.ok()) {
    return readA.failure();
  }
  if (!readB.ok()) {
    return readB.failure();
  }
  return different;
}

FileResult<std::uint64_t> sizeOf(ByteStream& stream) {
  platform::Result<platform::FileFacts> facts = platform::readFacts(stream.handle());
  if (!facts.ok()) {
    return FileFailure(FileFailure::Problem::readFailed, stream.name(), facts.error());
  }
  return facts.value().size;
}

// Whether the start copy holds another world than level.dat; nothing when one of them is not
// a plain file to compare, or level.dat can't be opened (loading it tells why). A start copy
// that can't be told for what it is may be an earlier world: it is a failure, never a name to
// make the new copy at.
FileResult<std::optional<bool>> copyHoldsAnotherWorld() {
  platform::Result<platform::FileKind> world = platform::kindOf(files::kWorld);
  platform::Result<platform::FileKind> copy = platform::kindOfName(files::kStartCopy);
  if (!copy.ok() && copy.error() != ENOENT) {
    return FileFailure(FileFailure::Problem::cannotOpen, files::kStartCopy, copy.error());
  }
  if (!world.ok() || world.value() != platform::FileKind::regular || !copy.ok() ||
      copy.value() != platform::FileKind::regular) {
    return std::optional<bool>();
  }
  FileResult<ByteStream> worldStream = ByteStream::openForReading(files::kWorld);
  if (!worldStream.ok()) {
    return std::optional<bool>();
  }
  FileResult<ByteStream> copyStream = ByteStream::openForReading(files::kStartCopy);
  if (!copyStream.ok()) {
    return copyStream.failure();
  }
  FileResult<std::uint64_t> worldSize = sizeOf(worldStream.value());
  FileResult<std::uint64_t> copySize = sizeOf(copyStream.value());
  if (!copySize.ok()) {
    return copySize.failure();
  }
  if (!worldSize.ok() || copySize.value() == 0) {
    return std::optional<bool>();
  }
  FileResult<bool> different =
      differ(copyStream.value(), worldStream.value(), copySize.value(), worldSize.value());
  if (!different.ok()) {
    return different.failure();
  }
  return std::optional<bool>(different.value());
}

}  // namespace

FileResult<KeptNumber> keepEarlierStartCopy() {
  FileResult<std::optional<bool>> another = copyHoldsAnotherWorld();
  if (!another.ok()) {
    return another.failure();
  }
  if (!another.value().value_or(false)) {
    return KeptNumber();
  }
  FileResult<std::string> number = numbered::nextNumber(files::kStartCopy);
  if (!number.ok()) {
    return number.failure();
  }
  const std::string kept = files::kStartCopy + "." + number.value();
  if (platform::Status renamed = platform::renameToFreeName(files::kStartCopy, kept);
      !renamed.ok()) {
    return FileFailure(FileFailure::Problem::cannotRename, files::kStartCopy, renamed.error());
  }
  // The start copy is about to take the name: the rename must be on the disk first.
  if (platform::Status synced = platform::syncFolder("."); !synced.ok()) {
    return FileFailure(FileFailure::Problem::cannotSync, "this folder", synced.error());
  }
  return KeptNumber(number.value());
}
