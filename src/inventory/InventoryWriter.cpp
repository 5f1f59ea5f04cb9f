#include "inventory/InventoryWriter.h"

#include <cstdint>

#include "console/Console.h"
#include "inventory/PendingEdits.h"
#include "worldfile/EditFailure.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagRewriter.h"
#include "worldfile/WorkingFiles.h"

namespace {

SlotValues countValues(const PendingEdits& edits) {
  SlotValues values{};
  for (int slot = 0; slot < kSlotTableSize; ++slot) {
    if (edits.countChoice[slot] != 0) {
      values[slot] = ValueBytes{{static_cast<std::uint8_t>(edits.countChoice[slot]), 0}, 1};
    }
  }
  return values;
}

// An id is written low byte first: a block as the id and 0, an item as its low byte and 1.
SlotValues idValues(const std::array<std::optional<int>, kSlotTableSize>& choices) {
  SlotValues values{};
  for (int slot = 0; slot < kSlotTableSize; ++slot) {
    if (choices[slot]) {
      int id = *choices[slot];
      values[slot] = ValueBytes{
          {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>((id >> 8) & 0xFF)}, 2};
    }
  }
  return values;
}

FileStatus runPasses(const PendingEdits& edits, WorldReplacement& replacement) {
  FileStatus status =
      rewriteSelected(files::kWorld, files::kCountPass, countValues(edits), tags::kCount);
  if (status.isOk()) {
    status = rewriteSelected(files::kCountPass, files::kBlockPass, idValues(edits.blockChoice),
                             tags::kId);
  }
  if (status.isOk()) {
    status =
        rewriteSelected(files::kBlockPass, files::kItemPass, idValues(edits.itemChoice), tags::kId);
  }
  if (status.isOk()) {
    status = replacement.prepare(files::kItemPass);
  }
  return status;
}

}  // namespace

void applyEdits(Console& console, const PendingEdits& edits) {
  console.clearScreen();
  WorldReplacement replacement;
  FileStatus status = runPasses(edits, replacement);
  if (!status.isOk()) {
    reportFailedEdit(console, status,
                     {files::kCountPass, files::kBlockPass, files::kItemPass, files::kReplacement});
    return;
  }
  console.print("DONE! \n");
  console.print("Now, AFTER you close this program! \n");
  console.print("Take the 'level.dat' file and replace it with your old one \n");
  console.print("Press any key then enter to continue \n");
  console.pause();
  removeFile(files::kCountPass);
  removeFile(files::kBlockPass);
  status = replacement.commit();
  removeFile(files::kItemPass);
  if (!status.isOk()) {
    reportFailedEdit(console, status, {});
  }
}
