#include "inventory/InventoryPasses.h"

#include <array>
#include <cstdint>

#include "inventory/PendingEdits.h"
#include "worldfile/FileNames.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagRewriter.h"

namespace {

using SlotValues = std::array<NewValue, kSlotTableSize>;

// A count of 0 leaves the slot's count as it is.
SlotValues countValues(const PendingEdits& edits) {
  SlotValues values{};
  for (std::size_t slot = 0; slot < values.size(); ++slot) {
    if (edits.countChoice[slot] != 0) {
      values[slot] = edits.countChoice[slot];
    }
  }
  return values;
}

// A new block or item is its plain self: the variant of the old one (a colour of wool, a tool's
// wear) goes.
SlotValues variantValues(const PendingEdits& edits) {
  SlotValues values{};
  for (std::size_t slot = 0; slot < values.size(); ++slot) {
    if (edits.blockChoice[slot] || edits.itemChoice[slot]) {
      values[slot] = 0;
    }
  }
  return values;
}

// A block's or an item's id, written whole in the width of the tag it replaces.
SlotValues idValues(const std::array<std::optional<int>, kSlotTableSize>& choices) {
  SlotValues values{};
  for (std::size_t slot = 0; slot < values.size(); ++slot) {
    if (choices[slot]) {
      values[slot] = *choices[slot];
    }
  }
  return values;
}

// The count pass writes what an entry holds before its "Slot" tag, its count and its variant;
// the block and item passes the id after it.
struct Pass {
  enum class Writes { countsAndVariants, ids };

  const std::string& input;
  const std::string& output;
  Writes writes;
  SlotValues values;    // counts, or ids
  SlotValues variants;  // the count pass's

  bool changesAnything() const { return anyChosen(values) || anyChosen(variants); }

  FileResult<std::uint64_t> run(EditFiles& edit) const {
    if (writes == Writes::ids) {
      return rewriteSelected(edit, input, output, values, tags::kId);
    }
    return rewriteBeforeSlots(edit, input, output,
                              {{{tags::kCount, values}, {tags::kDamage, variants}}});
  }
};

// The count, block and item passes in a chain, each reading the one before.
std::array<Pass, 3> passesFor(const PendingEdits& edits) {
  using enum Pass::Writes;
  return {{
      {files::kWorld, files::kCountPass, countsAndVariants, countValues(edits),
       variantValues(edits)},
      {files::kCountPass, files::kBlockPass, ids, idValues(edits.blockChoice), {}},
      {files::kBlockPass, files::kItemPass, ids, idValues(edits.itemChoice), {}},
  }};
}

// Runs the passes; the number of values they replaced in all.
FileResult<std::uint64_t> runPasses(EditFiles& edit, const std::array<Pass, 3>& passes) {
  std::uint64_t substitutions = 0;
  for (const Pass& pass : passes) {
    FileResult<std::uint64_t> rewritten = pass.run(edit);
    if (!rewritten.ok()) {
      return rewritten.failure();
    }
    substitutions += rewritten.value();
  }
  return substitutions;
}

}  // namespace

const std::string& finishedInventoryFile(const PendingEdits& edits) {
  const std::array<Pass, 3> passes = passesFor(edits);
  for (auto pass = passes.rbegin(); pass != passes.rend(); ++pass) {
    if (pass->changesAnything()) {
      return pass->output;
    }
  }
  return passes.back().output;
}

EditResult writeInventoryEdits(EditFiles& edit, const PendingEdits& edits) {
  FileResult<std::uint64_t> substitutions = runPasses(edit, passesFor(edits));
  if (!substitutions.ok()) {
    return substitutions.failure();
  }
  if (substitutions.value() == 0) {
    return worldUnchanged();
  }
  FileResult<EditFiles::ReplacedWorld> replaced = edit.replaceWorld();
  if (!replaced.ok()) {
    return replaced.failure();
  }
  return worldReplaced({}, replaced.value().folderSync);
}
