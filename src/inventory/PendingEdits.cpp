#include "inventory/PendingEdits.h"

void PendingEdits::chooseBlock(int slotByte, int blockId) {
  blockChoice[slotByte] = blockId;
  itemChoice[slotByte].reset();
}

void PendingEdits::chooseItem(int slotByte, int itemId) {
  itemChoice[slotByte] = itemId;
  blockChoice[slotByte].reset();
}

void PendingEdits::chooseCount(int slotByte, int count) {
  countChoice[slotByte] = count;
}
