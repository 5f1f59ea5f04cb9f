#pragma once

#include <cstdio>
#include <stdexcept>

#include "worldfile/StartCopy.h"

// Starts a run in the current folder as the tool does: makes the start copy of level.dat (an
// empty one is written first when there is none), for tests that drive the working files and
// passes directly.
inline LoadedWorld loadHere() {
  if (std::FILE* existing = std::fopen("level.dat", "rb")) {
    std::fclose(existing);
  } else if (std::FILE* empty = std::fopen("level.dat", "wb")) {
    std::fclose(empty);
  }
  FileResult<LoadedWorld> loaded = makeStartCopy();
  if (!loaded.ok()) {
    throw std::runtime_error(describe(loaded.failure()));
  }
  return std::move(loaded.value());
}
