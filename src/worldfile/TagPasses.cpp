#include "worldfile/TagPasses.h"

#include <cassert>

#include "worldfile/ByteStream.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagSearch.h"
#include "worldfile/TagValue.h"

namespace {

// The tag just found keeps its type, so the new value is written in the old one's width. The old
// bytes go by the matcher unsearched and are dropped one for one, even past the end of the
// input: the new value is always written whole.
void replaceValue(ByteStream& in, ByteStream& out, TagMatcher& matcher, std::int64_t value) {
  const std::array<std::uint8_t, 8> bytes = integerBytes(value);
  const std::size_t width = tagtype::integerWidth(matcher.type());
  for (std::size_t i = 0; i < width; ++i) {
    matcher.pass(in.readByte());
    out.writeByte(bytes[i]);
  }
}

// The new value for the slot, if it is chosen: slots that are negative or past the table never
// are.
const NewValue* chosenFor(std::span<const NewValue> newValues, std::int64_t slot) {
  if (slot < 0 || static_cast<std::uint64_t>(slot) >= newValues.size()) {
    return nullptr;
  }
  const NewValue& value = newValues[static_cast<std::size_t>(slot)];
  return value ? &value : nullptr;
}

}  // namespace

FileResult<std::uint64_t> rewriteAfterTag(ByteStream& in, ByteStream& out, const TagField& field,
                                          std::int64_t value) {
  assert(field.types.integersOnly());
  TagMatcher matcher(field);
  std::uint64_t substitutions = 0;
  while (readPastTag(in, matcher, &out)) {
    replaceValue(in, out, matcher, value);
    ++substitutions;
  }
  return resultOfPass(in, out, substitutions);
}

FileResult<std::uint64_t> rewriteSelected(ByteStream& in, ByteStream& out,
                                          std::span<const NewValue> newValues,
                                          const TagField& valueField) {
  assert(valueField.types.integersOnly());
  // One matcher for both searches, so that its look-behind sees every byte of the input. It
  // looks for one of the two at a time: the "Slot" tags passed while the value tag is looked
  // for are copied without being examined.
  constexpr std::size_t kSlotTag = 0;
  constexpr std::size_t kValueTag = 1;
  TagMatcher matcher({tags::kSlot, valueField});
  matcher.searchOnly(kSlotTag);
  std::int64_t newValue = 0;
  std::uint64_t substitutions = 0;
  while (readPastTag(in, matcher, &out)) {
    if (matcher.field() == kValueTag) {
      replaceValue(in, out, matcher, newValue);
      ++substitutions;
      matcher.searchOnly(kSlotTag);
      continue;
    }
    const std::optional<std::int64_t> slot = readInteger(in, matcher, &out);
    if (!slot) {
      break;
    }
    if (const NewValue* chosen = chosenFor(newValues, *slot)) {
      newValue = **chosen;
      matcher.searchOnly(kValueTag);
    }
  }
  return resultOfPass(in, out, substitutions);
}

FileResult<std::uint64_t> rewriteBeforeSlots(ByteStream& in, ByteStream& out,
                                             const std::array<FieldBeforeSlot, 2>& fields) {
  assert(fields[0].field.types.integersOnly() && fields[1].field.types.integersOnly());
  // Every whole tag of the three is searched for all the time: a "Slot" tag ends what the
  // fields' tags before it can belong to.
  constexpr std::size_t kSlotTag = 0;
  TagMatcher matcher({tags::kSlot, fields[0].field, fields[1].field});
  struct Written {
    std::uint64_t position;  // in the output
    std::size_t width;
  };
  std::array<std::optional<Written>, 2> lastTags;  // since the last "Slot" tag
  std::uint64_t substitutions = 0;
  while (readPastTag(in, matcher, &out)) {
    const std::size_t found = matcher.field();
    const Written value{out.position(), tagtype::integerWidth(matcher.type())};
    const std::optional<std::int64_t> read = readInteger(in, matcher, &out);
    if (!read) {
      break;
    }
    if (found != kSlotTag) {
      lastTags[found - 1] = value;
      continue;
    }
    for (std::size_t field = 0; field < fields.size(); ++field) {
      const NewValue* chosen = chosenFor(fields[field].newValues, *read);
      if (chosen != nullptr && lastTags[field]) {
        const std::array<std::uint8_t, 8> bytes = integerBytes(**chosen);
        out.overwrite(lastTags[field]->position, std::span(bytes).first(lastTags[field]->width));
        ++substitutions;
      }
      lastTags[field].reset();
    }
  }
  return resultOfPass(in, out, substitutions);
}
