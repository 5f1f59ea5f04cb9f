#pragma once

#include <string>

#include "worldfile/ByteStream.h"
#include "worldfile/FileStatus.h"

// The input and output of one streaming copy, opened together and closed together.
struct StreamCopy {
  std::string inputName;
  std::string outputName;
  ByteStream input;
  ByteStream output;

  // Opens input, then creates output; nothing is created when the input cannot be opened.
  static StreamCopy open(const std::string& inputName, const std::string& outputName,
                         FileStatus& status);

  // Closes both; the status says whether every byte was read and written.
  FileStatus finish();
};
