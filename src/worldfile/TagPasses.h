#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "worldfile/FileOutcome.h"
#include "worldfile/TagNames.h"

class ByteStream;

// The passes that change tag values, as transforms of one stream into another: they know no
// file names, so the same pass serves level.dat (streams over files) and bytes in memory. They
// read in to its end (or to where a read failed) and write out as they go; whoever opened the
// streams closes them. Each gives the number of values it replaced, or the first failure of
// either stream. TagRewriter.h has them over the edit's files.

// The value a slot's tag gets; none for a slot that is not chosen.
using NewValue = std::optional<std::int64_t>;

// Whether any of the values is chosen: without one, a pass changes nothing.
inline bool anyChosen(std::span<const NewValue> values) {
  for (const NewValue& value : values) {
    if (value) {
      return true;
    }
  }
  return false;
}

// Copies in into out, replacing the value of every whole tag of field, an integer field, by
// value, written in the width of that tag's own type. Every other byte is copied unchanged; a
// value cut short by the end of the input is still written whole, so that out is longer.
FileResult<std::uint64_t> rewriteAfterTag(ByteStream& in, ByteStream& out, const TagField& field,
                                          std::int64_t value);

// Copies in into out; after each whole "Slot" tag whose value is chosen (its entry in newValues
// holds a value: a slot value that is negative or past the end of newValues is never chosen),
// the value of the first whole tag of valueField after it is replaced by that slot's new value,
// in that tag's width. "Slot" tags met while looking for it are copied without being examined.
FileResult<std::uint64_t> rewriteSelected(ByteStream& in, ByteStream& out,
                                          std::span<const NewValue> newValues,
                                          const TagField& valueField);

// A field of the tags that stand in an inventory entry before its "Slot" tag, such as "Count",
// and the new value each chosen slot gives it: newValues as for rewriteSelected.
struct FieldBeforeSlot {
  TagField field;  // an integer field
  std::span<const NewValue> newValues;
};

// Copies in into out; at each whole "Slot" tag whose value is chosen for one of the fields, the
// value of that field's last whole tag before it, with no other whole "Slot" tag between them,
// becomes the slot's new value, in that tag's width. A chosen slot with no such tag changes
// nothing. Every tag's value is copied unsearched.
// The "Slot" tag comes after the value it chooses: that value is written over in out
// (ByteStream::overwrite), in its buffer or where it was handed on already, so the pass holds
// no more than its buffers whatever stands between the two.
FileResult<std::uint64_t> rewriteBeforeSlots(ByteStream& in, ByteStream& out,
                                             const std::array<FieldBeforeSlot, 2>& fields);
