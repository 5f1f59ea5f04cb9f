/*
 * Opens and closes the two ends of a streaming copy, input first, and reports the first failure
 * together with the name of the file it concerns.
 */
#include "worldfile/StreamCopy.h"

StreamCopy StreamCopy::open(const std::string& inputName, const std::string& outputName,
                            FileStatus& status) {
  StreamCopy copy{inputName, outputName, ByteStream::openForReading(inputName), ByteStream()};
  if (!copy.input.isOpen()) {
    status = FileStatus::failure(FileStatus::Problem::cannotOpen, inputName);
    return copy;
  }
  copy.output = ByteStream::create(outputName);
  if (!copy.output.isOpen()) {
    status = FileStatus::failure(FileStatus::Problem::cannotCreate, outputName);
    return copy;
  }
  status = FileStatus::ok();
  return copy;
}

FileStatus StreamCopy::finish() {
  // Both streams are closed before either result is looked at, so a failed input still gets its
  // output closed. If both fail, the read failure is the one reported.
  bool inputOk = input.close();
  bool outputOk = output.close();
  if (!inputOk) {
    return FileStatus::failure(FileStatus::Problem::readFailed, inputName);
  }
  if (!outputOk) {
    return FileStatus::failure(FileStatus::Problem::writeFailed, outputName);
  }
  return FileStatus::ok();
}
