#include "inventory/InventoryPasses.h"

#include <array>
#include <cstdint>

#include "inventory/PendingEdits.h"
#include "worldfile/FileNames.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagRewriter.h"

namespace {

using SlotValues = std::array<NewValue, kSlotTableSize>;

SlotValues countValues(const PendingEdits& edits) {
  SlotValues values{};
  for (std::size_t slot = 0; slot < values.size(); ++slot) {
    if (edits.countChoice[slot] != 0) {
      values[slot] = edits.countChoice[slot];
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

struct Pass {
  const std::string& input;
  const std::string& output;
  SlotValues values;
  TagField valueTag;
};

// The count, block and item passes in a chain, each reading the one before.
std::array<Pass, 3> passesFor(const PendingEdits& edits) {
  return {{
      {files::kWorld, files::kCountPass, countValues(edits), tags::kCount},
      {files::kCountPass, files::kBlockPass, idValues(edits.blockChoice), tags::kId},
      {files::kBlockPass, files::kItemPass, idValues(edits.itemChoice), tags::kId},
  }};
}

// Runs the passes; the number of values they replaced in all.
OrFailure<std::uint64_t> runPasses(EditFiles& edit, const std::array<Pass, 3>& passes) {
  std::uint64_t substitutions = 0;
  for (const Pass& pass : passes) {
    OrFailure<std::uint64_t> rewritten =
        rewriteSelected(edit, pass.input, pass.output, pass.values, pass.valueTag);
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
    if (anyChosen(pass->values)) {
      return pass->output;
    }
  }
  return passes.back().output;
}

EditResult writeInventoryEdits(EditFiles& edit, const PendingEdits& edits) {
  OrFailure<std::uint64_t> substitutions = runPasses(edit, passesFor(edits));
  if (!substitutions.ok()) {
    return EditResult::failed(substitutions.failure());
  }
  if (substitutions.value() == 0) {
    return EditResult::unchanged();
  }
  if (FileOutcome replaced = edit.replaceWorld(); !replaced.isOk()) {
    return EditResult::failed(replaced);
  }
  return EditResult::replaced();
}
