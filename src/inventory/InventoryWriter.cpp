#include "inventory/InventoryWriter.h"

#include <array>
#include <cstdint>

#include "console/Console.h"
#include "inventory/PendingEdits.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagRewriter.h"
#include "worldfile/WorkingFiles.h"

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

// The file that holds the new world: the last one a pass writes with slots to change. The passes
// after it leave its bytes as they are, so their files are second names of it where the file
// system has them, and it is the one synced to the disk.
const std::string& finishedFile(const std::array<Pass, 3>& passes) {
  for (auto pass = passes.rbegin(); pass != passes.rend(); ++pass) {
    if (anyChosen(pass->values)) {
      return pass->output;
    }
  }
  return passes.back().output;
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

FileOutcome applyEdits(Console& console, LoadedWorld& world, const PendingEdits& edits) {
  console.clearScreen();
  const std::array<Pass, 3> passes = passesFor(edits);
  EditFiles edit(world, finishedFile(passes));
  OrFailure<std::uint64_t> substitutions = runPasses(edit, passes);
  if (!substitutions.ok()) {
    return substitutions.failure();
  }
  if (substitutions.value() == 0) {
    edit.removeAll();
    console.print("level.dat has no entry for the chosen slots, so nothing was changed. \n");
    console.pressAnyKeyThenEnter("to continue");
    return FileOutcome::ok();
  }
  // The screen says "DONE!" and invites the user to close the program: by then level.dat
  // must be the new world.
  if (FileOutcome replaced = edit.replaceWorld(); !replaced.isOk()) {
    return replaced;
  }
  console.print(
      "DONE! \n"
      "Now, AFTER you close this program! \n"
      "Take the 'level.dat' file and replace it with your old one \n");
  console.pressAnyKeyThenEnter("to continue");
  edit.remove(files::kCountPass);
  edit.remove(files::kBlockPass);
  edit.remove(files::kItemPass);
  return FileOutcome::ok();
}
