#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "worldfile/FileOutcome.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagPasses.h"

class EditFiles;

// The passes of TagPasses.h, from one of the edit's files (or level.dat) into a new one.

// Copies input into output, a new file of the edit, replacing the value of every whole tag of
// field, an integer field, by value, written in the width of that tag's own type. Every other
// byte is copied unchanged; a value cut short by the end of the input is still written whole,
// so that output is longer. Gives the number of values replaced.
FileResult<std::uint64_t> rewriteAfterTag(EditFiles& files, const std::string& input,
                                          const std::string& output, const TagField& field,
                                          std::int64_t value);

// Copies input into output, a new file of the edit; after each whole "Slot" tag whose value is
// chosen (its entry in newValues holds a value: a slot value that is negative or past the end
// of newValues is never chosen), the value of the first whole tag of valueField after it is
// replaced by that slot's new value, in that tag's width. "Slot" tags met while looking for it
// are copied without being examined. Gives the number of values replaced. With no slot chosen
// nothing is read: output is input's bytes as EditFiles::copyPass gives them, a hard link to
// input where it can.
FileResult<std::uint64_t> rewriteSelected(EditFiles& files, const std::string& input,
                                          const std::string& output,
                                          std::span<const NewValue> newValues,
                                          const TagField& valueField);

// Copies input into output, a new file of the edit; at each whole "Slot" tag whose value is
// chosen for one of the fields, the value of that field's last whole tag before it, with no
// other whole "Slot" tag between them, becomes the slot's new value, in that tag's width. A
// chosen slot with no such tag changes nothing. Every tag's value is copied unsearched. Gives
// the number of values replaced. With no slot chosen nothing is read, as for rewriteSelected.
// The "Slot" tag comes after the value it chooses: that value is written over in the output's
// buffer, or in the file where it was handed to the system already, so the pass holds no more
// than its buffers whatever stands between the two.
FileResult<std::uint64_t> rewriteBeforeSlots(EditFiles& files, const std::string& input,
                                             const std::string& output,
                                             const std::array<FieldBeforeSlot, 2>& fields);
