// Every dialogue of the end-to-end tables, with its input cut short before each answer, and
// with text typed where each number is asked. However the input ends, the tool must stop at
// the first question left unanswered, having printed exactly what the whole dialogue prints up
// to that question, and leave level.dat and its start copy as they were loaded. Input that
// runs out where only pauses are left must make no difference at all.
//
// Which answer meets which read comes from the whole dialogue's own output: every question and
// every pause prompt in it is one read of one answer, in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "Transcript.h"

namespace {

using namespace transcript;

enum class ReadKind { pause, word, number };

struct Read {
  ReadKind kind;
  std::size_t promptEnd;  // where its prompt ends in the whole dialogue's output
};

struct Prompt {
  std::string text;
  ReadKind kind;
};

const std::vector<Prompt> kPrompts = {
    {kSlotQuestion, ReadKind::number},
    {kCountQuestion, ReadKind::number},
    {kHealthQuestion, ReadKind::number},
    {kMenuQuestion, ReadKind::word},
    {kSettingQuestion, ReadKind::word},
    {kNameQuestion, ReadKind::word},
    {kDoneQuestion, ReadKind::word},
    {kGameModeQuestion, ReadKind::word},
    {"Press any key then enter when you do that \n", ReadKind::pause},
    {kContinue, ReadKind::pause},
};

std::vector<Read> readsIn(const std::string& output) {
  std::vector<std::pair<std::size_t, Read>> found;
  for (const Prompt& prompt : kPrompts) {
    for (std::size_t at = output.find(prompt.text); at != std::string::npos;
         at = output.find(prompt.text, at + 1)) {
      found.push_back({at, {prompt.kind, at + prompt.text.size()}});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Read> reads;
  for (const auto& [at, read] : found) {
    reads.push_back(read);
  }
  return reads;
}

std::vector<std::string> answersIn(const std::string& input) {
  std::istringstream words(input);
  std::vector<std::string> answers;
  for (std::string word; words >> word;) {
    answers.push_back(word);
  }
  return answers;
}

std::string joined(const std::vector<std::string>& answers, std::size_t from, std::size_t to) {
  std::string input;
  for (std::size_t i = from; i < to; ++i) {
    input += (input.empty() ? "" : " ") + answers[i];
  }
  return input;
}

bool isNumber(const std::string& answer) {
  std::size_t digits = answer[0] == '-' || answer[0] == '+' ? 1 : 0;
  return digits < answer.size() &&
         std::all_of(answer.begin() + static_cast<std::ptrdiff_t>(digits), answer.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

const char* kindName(ReadKind kind) {
  switch (kind) {
    case ReadKind::pause:
      return "Pause";
    case ReadKind::word:
      return "Word";
    case ReadKind::number:
      return "Number";
  }
  return "";
}

// Texts typed where a number is wanted: a word, and a sign with no digits after it.
struct BadNumber {
  std::string label;
  std::string text;
};
const std::vector<BadNumber> kBadNumbers = {{"Word", "ten"}, {"LoneMinus", "-"}};

// The cut dialogues of one whole dialogue.
std::vector<Dialogue> cutsOf(const Dialogue& whole) {
  const std::vector<Read> reads = readsIn(whole.expectedOutput);
  const std::vector<std::string> answers = answersIn(whole.input);
  // The folder as the whole dialogue leaves it (earlier copies kept under their numbers
  // included), but with level.dat and its start copy as loaded.
  std::map<std::string, Bytes> untouched = whole.expectedFiles;
  if (whole.world) {
    untouched["level.dat"] = *whole.world;
    untouched["level.dat.copy"] = *whole.world;
  }
  std::vector<Dialogue> cuts;
  // Cutting after the last answer read is the whole dialogue itself.
  for (std::size_t cut = 0; cut < std::min(reads.size(), answers.size()); ++cut) {
    auto question = std::find_if(reads.begin() + static_cast<std::ptrdiff_t>(cut), reads.end(),
                                 [](const Read& read) { return read.kind != ReadKind::pause; });
    Dialogue cutShort = whole;
    cutShort.name = whole.name + "_InputEndsAt" + std::to_string(cut) + kindName(reads[cut].kind);
    cutShort.input = joined(answers, 0, cut) + (cut > 0 ? "\n" : "");
    if (question != reads.end()) {
      cutShort.expectedOutput = whole.expectedOutput.substr(0, question->promptEnd) + kInputEnded;
      cutShort.expectedFiles = untouched;
    }
    cuts.push_back(cutShort);
    if (cut > 0 && reads[cut - 1].kind == ReadKind::number && isNumber(answers[cut - 1])) {
      // The input also ends with the digits themselves, no newline after them.
      cutShort.name += "RightAfterDigits";
      cutShort.input.pop_back();
      cuts.push_back(cutShort);
    }
    if (reads[cut].kind == ReadKind::number) {
      for (const BadNumber& bad : kBadNumbers) {
        // The answers after it follow, so a tool that read on would show it.
        Dialogue typed = whole;
        typed.name = whole.name + "_" + bad.label + "At" + std::to_string(cut);
        typed.input = joined(answers, 0, cut) + (cut > 0 ? " " : "") + bad.text + " " +
                      joined(answers, cut + 1, answers.size()) + "\n";
        typed.expectedOutput = whole.expectedOutput.substr(0, reads[cut].promptEnd) + kNotANumber;
        typed.expectedFiles = untouched;
        cuts.push_back(typed);
      }
    }
  }
  return cuts;
}

// The cuts of every table by table name, each run only once: many dialogues start alike, and
// a run with the same world, input and limit as one before it is left out.
const std::map<std::string, std::vector<Dialogue>>& cutsByTable() {
  static const auto tables = [] {
    std::map<std::string, std::vector<Dialogue>> byTable;
    std::set<std::tuple<std::optional<Bytes>, std::map<std::string, Bytes>, std::string,
                        std::optional<std::uint64_t>>>
        runs;
    for (const DialogueTable& table : allDialogueTables()) {
      for (const Dialogue& whole : table.dialogues) {
        runs.insert({whole.world, whole.placedFiles, whole.input, whole.options.fileSizeLimit});
      }
    }
    for (const DialogueTable& table : allDialogueTables()) {
      std::vector<Dialogue>& cuts = byTable[table.name];
      for (const Dialogue& whole : table.dialogues) {
        for (Dialogue& cut : cutsOf(whole)) {
          if (runs.insert({cut.world, cut.placedFiles, cut.input, cut.options.fileSizeLimit})
                  .second) {
            cuts.push_back(std::move(cut));
          }
        }
      }
    }
    return byTable;
  }();
  return tables;
}

std::vector<Dialogue> cutsOfTable(const std::string& table) {
  return cutsByTable().at(table);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(StartupCut, DialogueTest, ::testing::ValuesIn(cutsOfTable("Startup")),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(HealthCut, DialogueTest, ::testing::ValuesIn(cutsOfTable("Health")),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(GameModeCut, DialogueTest, ::testing::ValuesIn(cutsOfTable("GameMode")),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(InventoryEditsCut, DialogueTest,
                         ::testing::ValuesIn(cutsOfTable("InventoryEdits")), DialogueName());
INSTANTIATE_TEST_SUITE_P(InventoryRefusalsCut, DialogueTest,
                         ::testing::ValuesIn(cutsOfTable("InventoryRefusals")), DialogueName());
INSTANTIATE_TEST_SUITE_P(InventoryFailedPassesCut, DialogueTest,
                         ::testing::ValuesIn(cutsOfTable("InventoryFailedPasses")), DialogueName());
INSTANTIATE_TEST_SUITE_P(MissingFieldsCut, DialogueTest,
                         ::testing::ValuesIn(cutsOfTable("MissingFields")), DialogueName());
INSTANTIATE_TEST_SUITE_P(NotAWorldCut, DialogueTest, ::testing::ValuesIn(cutsOfTable("NotAWorld")),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(EarlierCopiesCut, DialogueTest,
                         ::testing::ValuesIn(cutsOfTable("EarlierCopies")), DialogueName());
