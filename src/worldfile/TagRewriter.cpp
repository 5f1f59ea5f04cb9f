#include "worldfile/TagRewriter.h"

#include "worldfile/ByteStream.h"
#include "worldfile/EditFiles.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagSearch.h"

namespace {

// The old value bytes are dropped one for one, even past the end of the input.
void replaceValue(ByteStream& in, ByteStream& out, const ValueBytes& value) {
  for (std::size_t i = 0; i < value.length; ++i) {
    in.readByte();
    out.writeByte(value.bytes[i]);
  }
}

OrFailure<std::uint64_t> countedPass(
    EditFiles& files, const std::string& input, const std::string& output,
    const std::function<std::uint64_t(ByteStream&, ByteStream&)>& body) {
  std::uint64_t substitutions = 0;
  FileOutcome outcome = files.runPass(
      input, output, [&](ByteStream& in, ByteStream& out) { substitutions = body(in, out); });
  if (!outcome.isOk()) {
    return outcome;
  }
  return substitutions;
}

}  // namespace

OrFailure<std::uint64_t> rewriteAfterTag(EditFiles& files, const std::string& input,
                                         const std::string& output, std::string_view tag,
                                         int value) {
  return countedPass(files, input, output, [&](ByteStream& in, ByteStream& out) {
    const ValueBytes newValue{{static_cast<std::uint8_t>(value), 0}, 1};
    TagMatcher matcher(tag);
    std::uint64_t substitutions = 0;
    while (readPastTag(in, matcher, &out)) {
      replaceValue(in, out, newValue);
      ++substitutions;
    }
    return substitutions;
  });
}

OrFailure<std::uint64_t> rewriteSelected(EditFiles& files, const std::string& input,
                                         const std::string& output,
                                         std::span<const ValueBytes> newValues,
                                         std::string_view valueTag) {
  // With no slot chosen the output is the input, byte for byte: no need to look at it.
  if (!anyChosen(newValues)) {
    FileOutcome copied = files.copyPass(input, output);
    return copied.isOk() ? OrFailure<std::uint64_t>(std::uint64_t{0})
                         : OrFailure<std::uint64_t>(copied);
  }
  return countedPass(files, input, output, [&](ByteStream& in, ByteStream& out) {
    TagMatcher slotMatcher(tags::kSlot);
    TagMatcher valueMatcher(valueTag);
    std::uint64_t substitutions = 0;
    // The "Slot" matcher is back at its start after each completed match, and the value search
    // does not feed it, so every selecting search starts afresh.
    while (readPastTag(in, slotMatcher, &out)) {
      int slotByte = in.readByte();
      if (slotByte == ByteStream::kEndOfFile) {
        break;
      }
      out.writeByte(slotByte);
      if (static_cast<std::size_t>(slotByte) >= newValues.size() ||
          !newValues[static_cast<std::size_t>(slotByte)].isChosen()) {
        continue;
      }
      valueMatcher.reset();
      if (!readPastTag(in, valueMatcher, &out)) {
        break;
      }
      replaceValue(in, out, newValues[static_cast<std::size_t>(slotByte)]);
      ++substitutions;
    }
    return substitutions;
  });
}
