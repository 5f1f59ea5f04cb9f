#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "ToolRun.h"

// The edits the robustness tests drive the tool through, one per editor, on worlds that can be
// made big, and the checks every run must pass whatever happened to it.

struct EditPath {
  std::string name;  // letters and digits: it is part of test names
  std::string input;
  SampleWorldOptions world;
  SampleWorldOptions editedWorld;  // what level.dat becomes
  // The files the edit writes, in the order it writes them; each is the size of the world. The
  // staged replacement is not among them: it is a hard link to the last one.
  std::vector<std::string> writes;

  Bytes loadedBytes() const { return makeSampleWorld(world); }
  Bytes editedBytes() const { return makeSampleWorld(editedWorld); }
};

// The health, game mode and inventory edits. The worlds carry fillerBytes of filler, so that a
// test can make every file span several write buffers.
std::vector<EditPath> editingPaths(std::uint64_t fillerBytes);
EditPath pathNamed(const std::string& name, std::uint64_t fillerBytes);

bool contains(std::string_view text, std::string_view part);
bool endsWith(std::string_view text, std::string_view end);

// Names a file's contents in terms of the two worlds it may legitimately be, for messages.
std::string whichWorld(const Bytes& actual, const Bytes& loaded, const Bytes& edited);

// Checks a folder after a run that was not interrupted: level.dat is `world`, level.dat.copy
// is `copy` (or absent when copy is nullopt) and nothing else is there but the names in
// `alsoThere`, whose contents are not checked.
void expectFolder(const std::map<std::string, Bytes>& files, const Bytes& world,
                  const std::optional<Bytes>& copy, const Bytes& loaded, const Bytes& edited,
                  const std::vector<std::string>& alsoThere = {});

// How a run in which something failed must end.
struct ExpectedEnd {
  enum class Kind {
    finished,      // the edit is made all the same
    plainFailure,  // one "Could not ..." line, then level.dat is as it was
    stopped,       // before any edit: one "Could not ..." line, then "level.dat was not
                   // changed.": the folder's lock, opening level.dat, the start copy, or the
                   // summary's read of level.dat
  };
  Kind kind = Kind::finished;
  // For a plain failure, the line the tool must say, or any one of these where more than one
  // name for the failed file is right.
  std::vector<std::string> said;
  // The failure is in making the start copy: the run may also stop right there, saying
  // "level.dat was not changed.", and leave what there is of the copy.
  bool mayStopAtLoad = false;
  // A run that stopped before any edit had made its start copy, which it keeps.
  bool copyKept = false;

  static ExpectedEnd finished() { return {}; }
  static ExpectedEnd failure(std::vector<std::string> said) {
    return {Kind::plainFailure, std::move(said)};
  }
  static ExpectedEnd stopped(std::vector<std::string> said, bool copyKept) {
    return {Kind::stopped, std::move(said), false, copyKept};
  }
};

// Checks a run that met a failure against what it must amount to. finishedOutput, when given, is
// what an undisturbed run prints: what the run printed before its failure must be the start of it.
// alsoThere as for expectFolder.
void expectFinishedOrPlainFailure(const ToolRun& run, const std::map<std::string, Bytes>& files,
                                  const Bytes& loaded, const Bytes& edited,
                                  const ExpectedEnd& expected,
                                  const std::vector<std::string>& alsoThere = {},
                                  const std::optional<std::string>& finishedOutput = {});

// Turns any text into letters, digits and underscores, for test names.
std::string identifier(std::string_view text);
