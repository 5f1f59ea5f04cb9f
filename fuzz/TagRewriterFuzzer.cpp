// Fuzzes the tag matcher and the three rewriting copies. What they do is checked against the
// whole tags of the input, found straight from the file format's rule (FuzzSupport.h): the
// matcher completes exactly those names, and a copy changes nothing but the value bytes right
// after the whole tags it is meant to rewrite, writes there the value it is given in the tag's
// own width, and grows only by a value the input cuts short (rewriteBeforeSlots never grows).
//
// Input layout: option bytes first (which copy, which field, the new value or the chosen slots
// and their values, and whether to stretch the world across a stream buffer edge), then the
// world itself.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "worldfile/ByteStream.h"
#include "worldfile/EditFiles.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagPasses.h"
#include "worldfile/TagRewriter.h"

using namespace fuzzsupport;

namespace {

using SlotValues = std::array<NewValue, 46>;

constexpr const char* kInput = "in";
constexpr const char* kOutput = "out";

// A field as the fuzzer knows it: the tool's field and, written out here, the types it may have.
struct Field {
  TagField field;
  Types types;
};

const std::array<Field, 8> kFields = {{
    {tags::kHealth, kIntegerTypes},
    {tags::kGameType, kIntegerTypes},
    {tags::kSlot, kIntegerTypes},
    {tags::kCount, kIntegerTypes},
    {tags::kId, {2, 3, 4}},
    {tags::kSpawnX, kIntegerTypes},
    {tags::kLevelName, {8}},
    {tags::kDamage, kIntegerTypes},
}};

// Value bytes written by a copy: where, and which value.
struct Written {
  std::size_t start;
  std::size_t width;
  std::int64_t value;
};

std::string describeWorld(const Bytes& in, const Bytes& out) {
  return "\n  input  " + printable(in) + "\n  output " + printable(out);
}

// The copy's output is the input with the values written over it, and nothing else: every other
// byte is where it was, and the output is longer only by a value that runs past the input's end.
void checkOutput(const Bytes& in, const Bytes& out, const std::vector<Written>& written,
                 const std::string& what) {
  std::size_t length = in.size();
  std::vector<bool> isValue(in.size(), false);
  for (const Written& value : written) {
    length = std::max(length, value.start + value.width);
    if (out.size() < value.start + value.width ||
        !std::equal(out.begin() + static_cast<std::ptrdiff_t>(value.start),
                    out.begin() + static_cast<std::ptrdiff_t>(value.start + value.width),
                    bytesOf(value.value, value.width).begin())) {
      fail(what + ": the value " + std::to_string(value.value) + " is not at byte " +
           std::to_string(value.start) + describeWorld(in, out));
    }
    for (std::size_t i = value.start; i < value.start + value.width && i < in.size(); ++i) {
      isValue[i] = true;
    }
  }
  check(out.size() == length, what + ": output of " + std::to_string(out.size()) +
                                  " bytes, expected " + std::to_string(length) +
                                  describeWorld(in, out));
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (!isValue[i] && out[i] != in[i]) {
      fail(what + ": byte " + std::to_string(i) + " changed" + describeWorld(in, out));
    }
  }
}

// The first whole tag whose name starts at or after `from`.
const WholeTag* firstFrom(const std::vector<WholeTag>& found, std::size_t from) {
  for (const WholeTag& tag : found) {
    if (tag.nameStart >= from) {
      return &tag;
    }
  }
  return nullptr;
}

// rewriteAfterTag writes the value after every whole tag of the field, except one whose name
// stands inside the value bytes of the one before, which are not searched.
std::vector<Written> valuesAfterEveryTag(const Bytes& in, const Field& field, std::int64_t value) {
  std::vector<Written> written;
  const std::vector<WholeTag> found = wholeTags(in, field.field.name, field.types);
  for (const WholeTag* tag = firstFrom(found, 0); tag != nullptr;) {
    written.push_back({tag->valueStart, widthOf(tag->type), value});
    tag = firstFrom(found, tag->valueStart + widthOf(tag->type));
  }
  return written;
}

// rewriteSelected: after a whole "Slot" tag whose whole value is chosen, the first whole value
// tag after that value gets the slot's new value; the "Slot" tags on the way are not looked at.
std::vector<Written> valuesAfterChosenSlots(const Bytes& in, const SlotValues& values,
                                            const Field& valueField) {
  std::vector<Written> written;
  const std::vector<WholeTag> slots = wholeTags(in, "Slot", kIntegerTypes);
  const std::vector<WholeTag> valueTags = wholeTags(in, valueField.field.name, valueField.types);
  for (const WholeTag* slot = firstFrom(slots, 0); slot != nullptr;) {
    const std::optional<std::int64_t> slotValue = valueOf(in, *slot);
    if (!slotValue) {
      break;
    }
    std::size_t next = slot->valueStart + widthOf(slot->type);
    const bool chosen = *slotValue >= 0 && *slotValue < static_cast<std::int64_t>(values.size()) &&
                        values[static_cast<std::size_t>(*slotValue)];
    if (chosen) {
      const WholeTag* valueTag = firstFrom(valueTags, next);
      if (valueTag == nullptr) {
        break;
      }
      const std::size_t width = widthOf(valueTag->type);
      written.push_back(
          {valueTag->valueStart, width, *values[static_cast<std::size_t>(*slotValue)]});
      next = valueTag->valueStart + width;
    }
    slot = firstFrom(slots, next);
  }
  return written;
}

// rewriteBeforeSlots: the whole tags of "Slot" and of the two fields in the order they stand,
// each one's value unsearched; at a "Slot" tag whose whole value is chosen for a field, that
// field's last whole tag since the "Slot" tag before gets the slot's value for it. A tag whose
// value the input cuts short ends the pass.
std::vector<Written> valuesBeforeChosenSlots(const Bytes& in,
                                             const std::array<const Field*, 2>& fields,
                                             const std::array<SlotValues, 2>& values) {
  // Where names of two fields stand at the same place, the tool takes the first in its list.
  std::map<std::size_t, std::pair<std::size_t, WholeTag>> byStart;
  const std::array<const Field*, 3> all = {&kFields[2], fields[0], fields[1]};
  for (std::size_t field = all.size(); field-- > 0;) {
    for (const WholeTag& tag : wholeTags(in, all[field]->field.name, all[field]->types)) {
      byStart[tag.nameStart] = {field, tag};
    }
  }
  std::vector<Written> written;
  std::array<std::optional<WholeTag>, 2> lastTags;
  std::size_t next = 0;
  for (const auto& [start, found] : byStart) {
    const auto& [field, tag] = found;
    if (start < next) {
      continue;
    }
    next = tag.valueStart + widthOf(tag.type);
    if (next > in.size()) {
      break;
    }
    if (field != 0) {
      lastTags[field - 1] = tag;
      continue;
    }
    const std::optional<std::int64_t> slot = valueOf(in, tag);
    for (std::size_t i = 0; i < lastTags.size(); ++i) {
      const bool chosen = *slot >= 0 && *slot < static_cast<std::int64_t>(values[i].size()) &&
                          values[i][static_cast<std::size_t>(*slot)];
      if (chosen && lastTags[i]) {
        written.push_back({lastTags[i]->valueStart, widthOf(lastTags[i]->type),
                           *values[i][static_cast<std::size_t>(*slot)]});
      }
      lastTags[i].reset();
    }
  }
  return written;
}

// Fed byte by byte and scanned in pieces of fuzzed sizes (or in one piece when cut is 0), a
// matcher completes exactly the names of the whole tags of its fields, and tells which.
void checkMatcher(const std::vector<const Field*>& fields, const Bytes& world, std::uint8_t cut) {
  std::vector<std::pair<std::size_t, std::string_view>> expected;
  for (const Field* field : fields) {
    for (const WholeTag& tag : wholeTags(world, field->field.name, field->types)) {
      expected.emplace_back(tag.valueStart, field->field.name);
    }
  }
  std::sort(expected.begin(), expected.end());
  const TagMatcher matcherOf =
      fields.size() == 3 ? TagMatcher({fields[0]->field, fields[1]->field, fields[2]->field})
                         : TagMatcher(fields[0]->field);

  std::vector<std::pair<std::size_t, std::string_view>> fed;
  TagMatcher feeding = matcherOf;
  for (std::size_t i = 0; i < world.size(); ++i) {
    if (feeding.feed(world[i])) {
      fed.emplace_back(i + 1, fields[feeding.field()]->field.name);
    }
  }
  check(!feeding.feed(ByteStream::kEndOfFile), "the end of the file completed a tag");
  if (fed != expected) {
    fail("fed byte by byte, the matcher finds other tags than the whole ones in " +
         printable(world));
  }

  std::vector<std::pair<std::size_t, std::string_view>> scanned;
  TagMatcher scanning = matcherOf;
  std::uint32_t random = cut;
  for (std::size_t at = 0; at < world.size();) {
    random = random * 1103515245u + 12345u;
    const std::size_t left = world.size() - at;
    const std::size_t piece =
        cut == 0 ? left : std::min<std::size_t>(left, 1 + (random >> 16) % (2u * cut));
    std::span<const std::uint8_t> bytes(world.data() + at, piece);
    while (!bytes.empty()) {
      const TagMatcher::Scan scan = scanning.scan(bytes);
      if (scan.fed == 0 || scan.fed > bytes.size() || (!scan.matched && scan.fed != bytes.size())) {
        fail("scan fed " + std::to_string(scan.fed) + " of " + std::to_string(bytes.size()));
      }
      at += scan.fed;
      if (scan.matched) {
        scanned.emplace_back(at, fields[scanning.field()]->field.name);
      }
      bytes = bytes.subspan(scan.fed);
    }
  }
  if (scanned != expected) {
    fail("scanned in pieces of up to " + std::to_string(2 * cut) +
         ", the matcher finds other tags than the whole ones in " + printable(world));
  }
}

// A name of 1 to 4 bytes from the input (a 0 byte, which no name holds, becomes 1), of an
// integer field.
Field customField(OptionBytes& options, std::string& name) {
  const std::size_t length = 1 + options.take() % 4;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t byte = options.take();
    name.push_back(static_cast<char>(byte == 0 ? 1 : byte));
  }
  return {{name, tags::kIntegers}, kIntegerTypes};
}

// Repeats the world until it runs a little past the stream buffer, so that tags and values
// straddle the buffer edge at every phase the fuzzer finds.
Bytes acrossBufferEdge(const Bytes& world, std::uint8_t shift) {
  if (world.empty()) {
    return world;
  }
  Bytes stretched(ByteStream::kBufferSize + shift);
  for (std::size_t i = 0; i < stretched.size(); ++i) {
    stretched[i] = world[i % world.size()];
  }
  return stretched;
}

std::int64_t takeValue(OptionBytes& options) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    bits = bits << 8 | options.take();
  }
  return static_cast<std::int32_t>(bits);
}

// Six bytes of a mask of the slots chosen, 0 to 45.
std::uint64_t takeMask(OptionBytes& options) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 6; ++i) {
    mask |= static_cast<std::uint64_t>(options.take()) << (8 * i);
  }
  return mask;
}

// The chosen slots' values: slot s gets base + s.
SlotValues slotValues(std::uint64_t mask, std::int64_t base) {
  SlotValues values{};
  for (std::size_t slot = 0; slot < values.size(); ++slot) {
    if ((mask >> slot & 1) != 0) {
      values[slot] = base + static_cast<std::int64_t>(slot);
    }
  }
  return values;
}

}  // namespace

// A pass over the world's bytes in memory: no file, no call to the system. Gives the output and
// sets replaced to the number of values the pass replaced.
template <typename Pass>
Bytes inMemory(const Bytes& world, std::uint64_t& replaced, const Pass& pass) {
  ByteStream in = ByteStream::reading(world, kInput);
  Bytes output;
  ByteStream out = ByteStream::writingInto(output, kOutput);
  FileResult<std::uint64_t> passed = pass(in, out);
  check(passed.ok(), "a pass in memory failed");
  replaced = passed.value();
  const bool read = in.close().ok();
  check(out.close().ok() && read, "a pass in memory failed");
  return output;
}

// The passes belong to an edit of a loaded world: an empty level.dat, loaded once.
LoadedWorld& loadedWorld() {
  static LoadedWorld world = [] {
    writeFile("level.dat", {});
    FileResult<LoadedWorld> loaded = makeStartCopy();
    check(loaded.ok(), "cannot load an empty level.dat");
    return std::move(loaded.value());
  }();
  return world;
}

// The same pass through the edit's files, where the stream's buffers meet the system's reads and
// writes: the inputs stretched across a buffer's edge run it too, and it must agree with the one
// in memory.
template <typename FilePass>
void checkFilesAgree(const Bytes& world, const Bytes& output, std::uint64_t replaced,
                     const std::string& what, const FilePass& pass) {
  writeFile(kInput, world);
  EditFiles edit(loadedWorld(), kOutput);
  const FileResult<std::uint64_t> rewritten = pass(edit);
  check(rewritten.ok(), what + ": the pass through files failed");
  check(readFile(kOutput) == output, what + ": the file's bytes differ from those in memory");
  check(rewritten.value() == replaced, what + ": the files' pass replaced another number");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder({kInput, kOutput, "level.dat", "level.dat.copy"});
  loadedWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OptionBytes options(data, size);
  const std::uint8_t flags = options.take();
  const bool selected = (flags & 0x01) != 0;
  const bool custom = (flags & 0x02) != 0;
  const bool stretch = (flags & 0x0C) == 0x0C;  // a quarter of the runs: they are slower
  const unsigned fieldChoice = flags >> 4;
  std::string customName;
  const Field chosenCustom = custom ? customField(options, customName) : kFields[0];
  const std::uint8_t shift = options.take();

  if (!selected) {
    const Field& field = custom ? chosenCustom : kFields[fieldChoice % 6];
    const std::int64_t value = takeValue(options);
    Bytes world = options.rest();
    if (stretch) {
      world = acrossBufferEdge(world, shift);
    }

    checkMatcher({&field}, world, shift);
    checkMatcher({&kFields[2], &kFields[3], &kFields[4]}, world, shift);
    checkMatcher({&kFields[6]}, world, 0);
    std::uint64_t replaced = 0;
    const Bytes out = inMemory(world, replaced, [&](ByteStream& in, ByteStream& output) {
      return rewriteAfterTag(in, output, field.field, value);
    });
    const std::vector<Written> written = valuesAfterEveryTag(world, field, value);
    const std::string what =
        "rewriteAfterTag \"" + std::string(field.field.name) + "\" " + std::to_string(value);
    checkOutput(world, out, written, what);
    check(replaced == written.size(), what + ": wrong number of values replaced");
    if (stretch) {
      checkFilesAgree(world, out, replaced, what, [&](EditFiles& edit) {
        return rewriteAfterTag(edit, kInput, kOutput, field.field, value);
      });
    }
    return 0;
  }

  const std::uint64_t mask = takeMask(options);
  const std::int64_t seed = takeValue(options);
  const SlotValues values = slotValues(mask, seed * 37);
  if ((fieldChoice & 2) != 0) {
    // Count and Damage, or Count and a custom field, before each chosen slot; the second
    // field's slots by a mask of their own.
    const std::array<const Field*, 2> fields = {&kFields[3], custom ? &chosenCustom : &kFields[7]};
    const std::array<SlotValues, 2> tables = {values, slotValues(takeMask(options), seed * 41)};
    Bytes world = options.rest();
    if (stretch) {
      world = acrossBufferEdge(world, shift);
    }
    const std::array<FieldBeforeSlot, 2> passFields = {
        {{fields[0]->field, tables[0]}, {fields[1]->field, tables[1]}}};
    std::uint64_t replaced = 0;
    const Bytes out = inMemory(world, replaced, [&](ByteStream& in, ByteStream& output) {
      return rewriteBeforeSlots(in, output, passFields);
    });
    const std::vector<Written> written = valuesBeforeChosenSlots(world, fields, tables);
    const std::string what =
        "rewriteBeforeSlots \"Count\" and \"" + std::string(fields[1]->field.name) + "\"";
    check(out.size() == world.size(), what + ": the output is not the input's size");
    checkOutput(world, out, written, what);
    check(replaced == written.size(), what + ": wrong number of values replaced");
    if (stretch) {
      checkFilesAgree(world, out, replaced, what, [&](EditFiles& edit) {
        return rewriteBeforeSlots(edit, kInput, kOutput, passFields);
      });
    }
    return 0;
  }

  // Count or id, or a custom field.
  const Field& valueField = custom ? chosenCustom : kFields[3 + fieldChoice % 2];
  Bytes world = options.rest();
  if (stretch) {
    world = acrossBufferEdge(world, shift);
  }

  checkMatcher({&kFields[2]}, world, shift);
  checkMatcher({&valueField}, world, static_cast<std::uint8_t>(seed));
  std::uint64_t replaced = 0;
  const Bytes out = inMemory(world, replaced, [&](ByteStream& in, ByteStream& output) {
    return rewriteSelected(in, output, values, valueField.field);
  });
  const std::vector<Written> written = valuesAfterChosenSlots(world, values, valueField);
  const std::string what = "rewriteSelected \"" + std::string(valueField.field.name) + "\"";
  checkOutput(world, out, written, what);
  check(replaced == written.size(), what + ": wrong number of values replaced");
  if (stretch) {
    checkFilesAgree(world, out, replaced, what, [&](EditFiles& edit) {
      return rewriteSelected(edit, kInput, kOutput, values, valueField.field);
    });
  }
  return 0;
}
