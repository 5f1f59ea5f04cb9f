#pragma once

#include <functional>
#include <list>
#include <string>

#include "worldfile/ByteStream.h"
#include "worldfile/FileOutcome.h"
#include "worldfile/StartCopy.h"
#include "worldfile/WorkingFile.h"

// The working files of one edit. It makes each of them afresh, and removes every one that is
// still there when it goes, however the edit ends, an interrupt included. The editors remove
// them earlier where their dialogue says so.
class EditFiles {
 public:
  // finishedFile is the working file that will become the new level.dat.
  EditFiles(LoadedWorld& world, std::string finishedFile);
  EditFiles(const EditFiles&) = delete;
  EditFiles& operator=(const EditFiles&) = delete;

  // What a pass does between opening its files and closing them, and how that went.
  using PassBody = std::function<FileOutcome(ByteStream& input, ByteStream& output)>;

  // Opens input, creates output as one of this edit's files, runs body on them and closes
  // both; the finished file is synced to the disk before it is closed. Nothing is created
  // when input cannot be opened.
  FileOutcome runPass(const std::string& input, const std::string& output, const PassBody& body);
  // A pass that changes nothing: output holds the same bytes as input. Unless it is the finished
  // file, it is a hard link to input where the file system has them (nothing is copied, and
  // nothing ever writes to either); else a plain copy, made in the kernel where the system can.
  FileOutcome copyPass(const std::string& input, const std::string& output);

  // Puts the finished file in place of level.dat so that level.dat is at every instant either
  // the old world or the complete new one: the start copy is synced, the finished file is given
  // a hard link next to level.dat (or copied there where the file system has none),
  // the new world is renamed over level.dat and the folder synced. A failure before the rename
  // is returned, with level.dat as it was; a failed sync of the folder after it leaves the new
  // world in place, and the replaced world tells it.
  struct ReplacedWorld {
    FileOutcome folderSync;  // the folder's sync after the rename
  };
  FileResult<ReplacedWorld> replaceWorld();

  // Removes one of the edit's files now.
  FileOutcome remove(const std::string& name);
  // Removes all of them now, in the order they were made; the first failure, if any.
  FileOutcome removeAll();

 private:
  std::list<WorkingFile>::iterator find(const std::string& name);
  // The edit's file of that name, claimed the first time it is asked for.
  FileResult<WorkingFile*> fileNamed(const std::string& name);
  FileOutcome runPassInto(const std::string& input, const std::string& output, const PassBody& body,
                          bool sync);
  // Makes output a hard link to input, else a copy of it, synced when syncCopy says so.
  FileOutcome hardLinkOrCopy(const std::string& input, const std::string& output, bool syncCopy);

  LoadedWorld& world_;
  std::string finishedFile_;
  std::list<WorkingFile> files_;  // a list, so that a file stays where it is as others come
};
