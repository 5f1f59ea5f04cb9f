#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SampleWorld.h"
#include "ScratchFolder.h"

// The dialogues the robustness tests drive the tool through, each written as one line of
// answers, and the checks every run must pass whatever happened to it.

// What the tool does when it reads an answer.
enum class StepKind { pause, word, number };

struct Step {
  StepKind kind;
  std::string answer;
};

// A script such as ".x ?y ?Health #30 .k" marks each answer with what reads it: '.' a pause,
// '?' a question answered by a word, '#' a question answered by a number.
std::vector<Step> parseScript(std::string_view script);

// The answers of steps [from, to) separated by spaces, with a newline after the last one.
std::string answersOf(const std::vector<Step>& steps, std::size_t from, std::size_t to);

// How a dialogue that is answered in full ends.
enum class Ending {
  edited,              // level.dat becomes the edited world
  refused,             // level.dat stays as loaded; level.dat.copy stays
  refusedCopyRemoved,  // level.dat stays as loaded; level.dat.copy is removed
};

struct EditPath {
  std::string name;  // letters and digits: it is part of test names
  std::string script;
  SampleWorldOptions world;
  Ending ending = Ending::edited;
  SampleWorldOptions editedWorld;  // what level.dat becomes, for an edited ending
  std::vector<std::string> shows;  // texts the full dialogue prints, in this order
  // The files an edit writes, in the order it writes them; each is the size of the world. The
  // staged replacement is not among them: it is a second name of the last one.
  std::vector<std::string> writes;

  Bytes loadedBytes() const { return makeSampleWorld(world); }
  Bytes editedBytes() const { return makeSampleWorld(editedWorld); }
};

// Every path of the dialogue: the three edits and each way of refusing an answer. The worlds
// carry fillerBytes of filler, so that a test can make every file span several write buffers.
std::vector<EditPath> allPaths(std::uint64_t fillerBytes = 0);
// Only the paths that end in an edit, one per editor.
std::vector<EditPath> editingPaths(std::uint64_t fillerBytes);
EditPath pathNamed(const std::string& name, std::uint64_t fillerBytes);

inline constexpr std::string_view kDone = "DONE! \n";
inline constexpr std::string_view kInputEnded = "No more input! level.dat was not changed. \n";
inline constexpr std::string_view kNotANumber =
    "That is not a number! level.dat was not changed. \n";
inline constexpr std::string_view kNothingChanged =
    "Nothing was changed: level.dat is as it was. \n"
    "Press any key then enter to continue \n";

// What the tool says when it could not write a file, for the system's reason.
std::string couldNotWrite(const std::string& file, const std::string& reason);

bool contains(std::string_view text, std::string_view part);
bool endsWith(std::string_view text, std::string_view end);
// Empty when the texts all appear in order; else which one is missing.
std::string missingInOrder(std::string_view text, const std::vector<std::string>& parts);

// Names a file's contents in terms of the two worlds it may legitimately be, for messages.
std::string whichWorld(const Bytes& actual, const Bytes& loaded, const Bytes& edited);

// Checks a folder after a run that was not interrupted: level.dat is `world`, level.dat.copy
// is `copy` (or absent when copy is nullopt) and nothing else is there but the names in
// `alsoThere`, whose contents are not checked.
void expectFolder(const std::map<std::string, Bytes>& files, const Bytes& world,
                  const std::optional<Bytes>& copy, const Bytes& loaded, const Bytes& edited,
                  const std::vector<std::string>& alsoThere = {});

// What ScratchFolder::files() and read() give, read in bulk: the sanitized build reads byte by
// byte through stream iterators many times slower, and these tests read many big files.
std::map<std::string, Bytes> filesIn(const std::filesystem::path& folder);
Bytes readFile(const std::filesystem::path& file);

// Turns any text into letters, digits and underscores, for test names.
std::string identifier(std::string_view text);
