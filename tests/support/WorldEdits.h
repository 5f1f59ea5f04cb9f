#pragma once

#include "SampleWorld.h"

// The sample world's options with the entry of one slot byte holding something else, in its
// plain form (Damage 0: no colour of wool, no wear of a tool): how a world looks after an
// inventory edit. A slot byte the inventory has no entry for is a slip in the test, and throws.
SampleWorldOptions withEntry(SampleWorldOptions options, int slotByte, int id, int count);
