#include "worldfile/FileCopy.h"

#include <algorithm>
#include <span>

#include "platform/Errors.h"

namespace {

// How much a kernel copy moves at a time: a file written out as it is written then starts
// going to the disk while the rest is still being copied.
constexpr std::uint64_t kKernelCopyStep = std::uint64_t{16} << 20;

// The rest of in, a buffer at a time: the input's buffer goes to the output as it is.
std::uint64_t copyRest(ByteStream& in, ByteStream& out) {
  std::uint64_t count = 0;
  while (in.fill()) {
    const std::span<const std::uint8_t> bytes = in.buffered();
    out.writeBytes(bytes);
    in.take(bytes.size());
    count += bytes.size();
  }
  return count;
}

// A failed copy in the kernel does not say which of the two files failed it: a read of the
// input does. A failing card or a folder named level.dat is the input's fault.
void blameTheRightFile(ByteStream& in, ByteStream& out, int error) {
  (void)in.fill();  // read for the failure it records, if the input is at fault
  if (in.outcome().ok()) {
    out.failWith(error);
  }
}

// A kernel copy that gives up may have copied part of its last step all the same, and moved
// both files on by it. The output, empty at the start, holds exactly what was copied: its
// position is the count, and the input goes on from that same place. False when either file
// failed to say or to move, which its stream then reports.
bool resumeWhereTheKernelStopped(ByteStream& in, ByteStream& out, std::uint64_t& copied) {
  platform::Result<std::uint64_t> written = platform::positionOf(out.handle());
  if (!written.ok()) {
    out.failWith(written.error());
    return false;
  }
  if (written.value() > copied) {
    out.wroteElsewhere(written.value() - copied);
  }
  copied = written.value();
  if (platform::Status moved = platform::moveTo(in.handle(), copied); !moved.ok()) {
    in.failWith(moved.error());
    return false;
  }
  return true;
}

// The copy itself: the bytes copied before it ended or failed.
std::uint64_t copyThroughKernelOrBuffers(ByteStream& in, ByteStream& out, std::uint64_t size) {
  if (platform::shareBlocks(in.handle(), out.handle()).ok()) {
    out.wroteElsewhere(size);
    return size;
  }
  std::uint64_t copied = 0;
  while (copied < size) {
    platform::Result<std::uint64_t> step =
        platform::copyInKernel(in.handle(), out.handle(), std::min(size - copied, kKernelCopyStep));
    if (!step.ok() && step.error() != platform::kNoKernelCopy) {
      blameTheRightFile(in, out, step.error());
      return copied;
    }
    if (!step.ok() && !resumeWhereTheKernelStopped(in, out, copied)) {
      return copied;
    }
    if (!step.ok() || step.value() == 0) {
      // The kernel cannot copy here (any more), or the input is shorter than it was: the
      // buffers copy whatever is left, from where the kernel stopped.
      return copied + copyRest(in, out);
    }
    out.wroteElsewhere(step.value());
    copied += step.value();
  }
  return copied;
}

}  // namespace

FileResult<std::uint64_t> copyWholeFile(ByteStream& in, ByteStream& out, std::uint64_t size) {
  const std::uint64_t copied = copyThroughKernelOrBuffers(in, out, size);
  return resultOfPass(in, out, copied);
}
