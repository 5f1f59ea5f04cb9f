// Fuzzes the tag matcher and the two rewriting copies against byte-at-a-time models.
//
// Input layout: option bytes first (which copy, which tag, the new value or slot values, and
// whether to stretch the world across a stream buffer edge), then the world itself.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "worldfile/ByteStream.h"
#include "worldfile/EditFiles.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagRewriter.h"

using namespace fuzzsupport;

namespace {

using SlotValues = std::array<ValueBytes, 46>;

constexpr const char* kInput = "in";
constexpr const char* kOutput = "out";

// What a model copy writes, and where it put new value bytes (indexes into the output).
struct Expected {
  Bytes output;
  std::vector<std::size_t> replaced;
};

Expected modelRewriteAfterTag(const Bytes& in, std::string_view tag, int value) {
  Expected e;
  ModelMatcher matcher(tag);
  std::size_t next = 0;
  while (next < in.size()) {
    const std::uint8_t byte = in[next++];
    e.output.push_back(byte);
    if (matcher.feed(byte)) {
      ++next;  // the old value, dropped even when there is none
      e.replaced.push_back(e.output.size());
      e.output.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
  }
  return e;
}

Expected modelRewriteSelected(const Bytes& in, const SlotValues& values,
                              std::string_view valueTag) {
  Expected e;
  ModelMatcher slotMatcher(tags::kSlot);
  ModelMatcher valueMatcher(valueTag);
  std::size_t next = 0;
  for (;;) {
    // The selecting search.
    if (next >= in.size()) {
      break;
    }
    const std::uint8_t byte = in[next++];
    e.output.push_back(byte);
    if (!slotMatcher.feed(byte)) {
      continue;
    }
    if (next >= in.size()) {
      break;
    }
    const std::uint8_t slot = in[next++];
    e.output.push_back(slot);
    if (slot >= values.size() || !values[slot].isChosen()) {
      continue;
    }
    // The value search.
    valueMatcher.reset();
    bool found = false;
    while (!found && next < in.size()) {
      const std::uint8_t b = in[next++];
      e.output.push_back(b);
      found = valueMatcher.feed(b);
    }
    if (!found) {
      break;
    }
    for (std::size_t k = 0; k < values[slot].length; ++k) {
      ++next;
      e.replaced.push_back(e.output.size());
      e.output.push_back(values[slot].bytes[k]);
    }
    slotMatcher.reset();
  }
  return e;
}

// What every rewriting copy promises, checked straight against the input: bytes that were not
// replaced are where they were, and the output grows only by replaced bytes past the input.
void checkOnlyValuesChange(const Bytes& in, const Bytes& out, const Expected& e,
                           const std::string& what) {
  std::vector<bool> isReplaced(out.size() + 1, false);
  std::size_t pastTheEnd = 0;
  for (std::size_t index : e.replaced) {
    if (index >= out.size()) {
      fail(what + ": a new value byte is missing");
    }
    isReplaced[index] = true;
    pastTheEnd += index >= in.size() ? 1 : 0;
  }
  check(out.size() == in.size() + pastTheEnd, what + ": output length " +
                                                  std::to_string(out.size()) + " for input " +
                                                  std::to_string(in.size()));
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (!isReplaced[i] && out[i] != in[i]) {
      fail(what + ": byte " + std::to_string(i) + " changed");
    }
  }
}

void checkSameAsModel(const Bytes& in, const Bytes& out, const Expected& e,
                      const std::string& what) {
  if (out != e.output) {
    fail(what + "\n  input    " + printable(in) + "\n  output   " + printable(out) +
         "\n  expected " + printable(e.output));
  }
}

// The production matcher and the model agree on every byte, the end marker included.
void checkMatcher(std::string_view pattern, const Bytes& world) {
  TagMatcher real(pattern);
  ModelMatcher model(pattern);
  for (std::size_t i = 0; i <= world.size(); ++i) {
    const int byte = i < world.size() ? world[i] : ByteStream::kEndOfFile;
    if (real.feed(byte) != model.feed(byte)) {
      fail("matcher differs from the model at byte " + std::to_string(i) + " of " +
           printable(world));
    }
  }
}

// The bulk scan, over the world cut into pieces of fuzzed sizes (or in one piece when cut is
// 0), finds the tag ends the model finds byte by byte.
void checkScan(std::string_view pattern, const Bytes& world, std::uint8_t cut) {
  std::vector<std::size_t> expected;
  ModelMatcher model(pattern);
  for (std::size_t i = 0; i < world.size(); ++i) {
    if (model.feed(world[i])) {
      expected.push_back(i);
    }
  }
  std::vector<std::size_t> found;
  TagMatcher real(pattern);
  std::uint32_t random = cut;
  for (std::size_t at = 0; at < world.size();) {
    random = random * 1103515245u + 12345u;
    const std::size_t left = world.size() - at;
    const std::size_t piece =
        cut == 0 ? left : std::min<std::size_t>(left, 1 + (random >> 16) % (2u * cut));
    std::span<const std::uint8_t> bytes(world.data() + at, piece);
    while (!bytes.empty()) {
      const TagMatcher::Scan scan = real.scan(bytes);
      if (scan.fed == 0 || scan.fed > bytes.size() || (!scan.matched && scan.fed != bytes.size())) {
        fail("scan fed " + std::to_string(scan.fed) + " of " + std::to_string(bytes.size()));
      }
      at += scan.fed;
      if (scan.matched) {
        found.push_back(at - 1);
      }
      bytes = bytes.subspan(scan.fed);
    }
  }
  if (found != expected) {
    fail("scan in pieces of up to " + std::to_string(2 * cut) +
         " finds other tags than the model in " + printable(world));
  }
}

std::string customTag(OptionBytes& options) {
  const std::size_t length = 1 + options.take() % 4;
  std::string tag;
  for (std::size_t i = 0; i < length; ++i) {
    tag.push_back(static_cast<char>(options.take()));
  }
  return tag;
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

}  // namespace

// The passes belong to an edit of a loaded world: an empty level.dat, loaded once.
LoadedWorld& loadedWorld() {
  static LoadedWorld world = [] {
    writeFile("level.dat", {});
    OrFailure<LoadedWorld> loaded = makeStartCopy();
    check(loaded.ok(), "cannot load an empty level.dat");
    return std::move(loaded.value());
  }();
  return world;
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
  const unsigned tagChoice = flags >> 4;
  const std::string tag = custom ? customTag(options) : "";
  const std::uint8_t shift = options.take();

  if (!selected) {
    constexpr std::array<std::string_view, 7> kTags = {
        tags::kHealth, tags::kGameType, tags::kLevelName, tags::kSpawn,
        tags::kSlot,   tags::kCount,    tags::kId};
    const std::string_view chosenTag = custom ? std::string_view(tag) : kTags[tagChoice % 7];
    const std::uint8_t low = options.take();
    const std::uint8_t high = options.take();
    const int value = static_cast<std::int16_t>(low | high << 8);
    Bytes world = options.rest();
    if (stretch) {
      world = acrossBufferEdge(world, shift);
    }

    checkMatcher(chosenTag, world);
    checkScan(chosenTag, world, shift);
    writeFile(kInput, world);
    EditFiles edit(loadedWorld(), kOutput);
    const OrFailure<std::uint64_t> rewritten =
        rewriteAfterTag(edit, kInput, kOutput, chosenTag, value);
    check(rewritten.ok(), "rewriteAfterTag failed");
    const Bytes out = readFile(kOutput);
    const Expected e = modelRewriteAfterTag(world, chosenTag, value);
    const std::string what =
        "rewriteAfterTag \"" + std::string(chosenTag) + "\" " + std::to_string(value);
    checkSameAsModel(world, out, e, what);
    checkOnlyValuesChange(world, out, e, what);
    for (std::size_t index : e.replaced) {
      if (out[index] != static_cast<std::uint8_t>(value)) {
        fail(what + ": wrong new byte");
      }
    }
    if (!contains(world, chosenTag)) {
      check(out == world, what + ": a world without the tag changed");
    }
    return 0;
  }

  const std::string_view valueTag = custom               ? std::string_view(tag)
                                    : tagChoice % 2 == 0 ? tags::kCount
                                                         : tags::kId;
  std::uint64_t chosenMask = 0;
  for (int i = 0; i < 6; ++i) {
    chosenMask |= static_cast<std::uint64_t>(options.take()) << (8 * i);
  }
  const std::uint8_t seed = options.take();
  const std::uint8_t lengths = options.take();
  SlotValues values{};
  for (std::size_t slot = 0; slot < values.size(); ++slot) {
    if ((chosenMask >> slot & 1) == 0) {
      continue;
    }
    const std::size_t length = valueTag == tags::kCount ? 1
                               : valueTag == tags::kId  ? 2
                                                        : 1 + (lengths >> (slot % 8) & 1);
    const std::uint8_t low = static_cast<std::uint8_t>(seed + slot);
    const std::uint8_t high = static_cast<std::uint8_t>(seed ^ slot);
    values[slot] = ValueBytes{{low, high}, length};
  }
  Bytes world = options.rest();
  if (stretch) {
    world = acrossBufferEdge(world, shift);
  }

  checkMatcher(tags::kSlot, world);
  checkMatcher(valueTag, world);
  checkScan(valueTag, world, seed);
  writeFile(kInput, world);
  EditFiles edit(loadedWorld(), kOutput);
  const OrFailure<std::uint64_t> rewritten =
      rewriteSelected(edit, kInput, kOutput, values, valueTag);
  check(rewritten.ok(), "rewriteSelected failed");
  const Bytes out = readFile(kOutput);
  const Expected e = modelRewriteSelected(world, values, valueTag);
  const std::string what = "rewriteSelected \"" + std::string(valueTag) + "\"";
  checkSameAsModel(world, out, e, what);
  checkOnlyValuesChange(world, out, e, what);
  if (!contains(world, tags::kSlot) || chosenMask % (std::uint64_t{1} << values.size()) == 0) {
    check(out == world, what + ": a world without a chosen slot changed");
  }
  return 0;
}
