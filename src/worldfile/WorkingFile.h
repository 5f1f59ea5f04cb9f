#pragma once

#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Interrupts.h"
#include "worldfile/ByteStream.h"
#include "worldfile/FileOutcome.h"

// One file the tool makes, owned from the moment it is claimed until it is renamed into place,
// kept or removed: an interrupt removes it, and so does its owner's end, however the owner ends.
// What stands at its name before it is made (a file left by a killed run, a symbolic link
// placed there) is removed first and never written through.
class WorkingFile {
 public:
  // Puts the name on the interrupt cleanup's list before anything is made under it; fails
  // ("too many working files") when the list is full, so a file is never made that an
  // interrupt would leave behind.
  static FileResult<WorkingFile> claim(std::string name);

  WorkingFile(WorkingFile&& other) noexcept;
  WorkingFile& operator=(WorkingFile&& other) noexcept;
  WorkingFile(const WorkingFile&) = delete;
  WorkingFile& operator=(const WorkingFile&) = delete;
  ~WorkingFile();  // removes the file if it made one that is still its own

  const std::string& name() const { return name_; }

  // Makes the file afresh, empty, with the permission bits and owner of facts, and gives the
  // stream that writes it.
  FileResult<ByteStream> create(const platform::FileFacts& facts);
  // Makes the file a hard link to existing: kNoHardLinks where the file
  // system has none, and the caller makes a copy instead.
  FileOutcome linkTo(const std::string& existing);

  // Renames the file over target; it is then target, and no longer this one's.
  FileOutcome renameOver(const std::string& target, const std::string& targetShownAs);
  // Gives the file the name target, which must be free (EEXIST, with nothing renamed, when it
  // is not); it is then target, and no longer this one's.
  FileOutcome renameToFreeName(const std::string& target);
  // The file stays where it is, no longer removed by an interrupt or by this one's end.
  void keep();
  // Removes the file now.
  FileOutcome remove();

 private:
  WorkingFile(std::string name, platform::CleanupEntry cleanup);
  FileOutcome clearName();

  std::string name_;
  std::optional<platform::CleanupEntry> cleanup_;  // while the name is this one's
  bool made_ = false;                              // a file of this one's stands at the name
};
