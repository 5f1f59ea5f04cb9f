#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SamplePlayerRecord.h"

// Records for the tag tree's and the player record's tests, each written tag by tag.

using Bytes = std::vector<std::uint8_t>;

struct RecordFixture {
  std::string name;
  Bytes bytes;
  bool trailing = false;  // bytes after the root compound: a cut into them still reads
};

// Slots 0 to count - 1 of numeric ids: a few hold blocks and items, the rest are empty (count
// 0, id 0).
std::vector<RecordItem> numericInventory(std::size_t count);
// 36 slots of names: a few hold items, one with a "Block" and a "tag", the rest are empty.
std::vector<RecordItem> namedInventory();

PlayerRecordOptions numericRecord(std::size_t slots);
PlayerRecordOptions namedRecord();

// Every record of the tests: player records of both kinds and odd ones, and tag files with
// every tag type, lists of lists, empty lists, odd bytes in names and strings, and bytes after
// the root.
std::vector<RecordFixture> recordFixtures();

// A root compound with containers nested `depth` deep, itself included: compounds, or lists of
// lists when `lists`.
Bytes nestedRecord(int depth, bool lists);
