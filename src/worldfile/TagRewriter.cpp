#include "worldfile/TagRewriter.h"

#include "worldfile/ByteStream.h"
#include "worldfile/StreamCopy.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagNames.h"

namespace {

// Copies bytes until matcher completes; false when the input ended first. The runs between
// candidate tag starts are copied a buffer's worth at a time.
bool copyThroughTag(ByteStream& in, ByteStream& out, TagMatcher& matcher) {
  while (in.fill()) {
    const std::span<const std::uint8_t> bytes = in.buffered();
    const TagMatcher::Scan scan = matcher.scan(bytes);
    out.writeBytes(bytes.first(scan.fed));
    in.take(scan.fed);
    if (scan.matched) {
      return true;
    }
  }
  return false;
}

// The old value bytes are dropped one for one, even past the end of the input.
void replaceValue(ByteStream& in, ByteStream& out, const ValueBytes& value) {
  for (std::size_t i = 0; i < value.length; ++i) {
    in.readByte();
    out.writeByte(value.bytes[i]);
  }
}

}  // namespace

FileStatus rewriteAfterTag(const std::string& input, const std::string& output,
                           std::string_view tag, int value) {
  FileStatus status;
  StreamCopy copy = StreamCopy::open(input, output, status);
  if (!status.isOk()) {
    return status;
  }
  const ValueBytes newValue{{static_cast<std::uint8_t>(value), 0}, 1};
  TagMatcher matcher(tag);
  while (copyThroughTag(copy.input, copy.output, matcher)) {
    replaceValue(copy.input, copy.output, newValue);
  }
  return copy.finish();
}

FileStatus rewriteSelected(const std::string& input, const std::string& output,
                           const SlotValues& newValues, std::string_view valueTag) {
  FileStatus status;
  StreamCopy copy = StreamCopy::open(input, output, status);
  if (!status.isOk()) {
    return status;
  }
  ByteStream& in = copy.input;
  ByteStream& out = copy.output;
  TagMatcher slotMatcher(tags::kSlot);
  TagMatcher valueMatcher(valueTag);
  while (copyThroughTag(in, out, slotMatcher)) {
    int slotByte = in.readByte();
    if (slotByte == ByteStream::kEndOfFile) {
      break;
    }
    out.writeByte(slotByte);
    if (slotByte >= kSlotTableSize || !newValues[slotByte].isChosen()) {
      continue;
    }
    valueMatcher.reset();
    if (!copyThroughTag(in, out, valueMatcher)) {
      break;
    }
    replaceValue(in, out, newValues[slotByte]);
    slotMatcher.reset();
  }
  return copy.finish();
}
