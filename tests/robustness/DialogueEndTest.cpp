// Every dialogue path, with its input cut short at each question and pause, and with text
// typed where each number is asked. However the input ends, the tool must stop at once and
// leave level.dat either as it was loaded or, only for a finished edit, as the edited world.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "EditPaths.h"
#include "ScratchFolder.h"
#include "ToolRun.h"

namespace {

// What the run must amount to.
enum class Expect {
  wholeDialogue,  // the path's own ending
  inputEnded,     // "No more input!" at the next question
  notANumber,     // "That is not a number!" at this question
};

struct EndCase {
  std::string name;
  EditPath path;
  std::string input;
  Expect expect;
};

std::ostream& operator<<(std::ostream& out, const EndCase& endCase) {
  return out << endCase.name << " with input \"" << endCase.input << "\"";
}

const char* kindName(StepKind kind) {
  switch (kind) {
    case StepKind::pause:
      return "Pause";
    case StepKind::word:
      return "Word";
    case StepKind::number:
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

std::vector<EndCase> endCases() {
  std::vector<EndCase> cases;
  for (const EditPath& path : allPaths()) {
    const std::vector<Step> steps = parseScript(path.script);
    for (std::size_t cut = 0; cut <= steps.size(); ++cut) {
      // Input that ends at a pause only ends that pause; the next question, if any, meets it.
      bool questionLeft = false;
      for (std::size_t i = cut; i < steps.size(); ++i) {
        questionLeft = questionLeft || steps[i].kind != StepKind::pause;
      }
      std::string name = cut == steps.size() ? path.name + "_AllAnswers"
                                             : path.name + "_InputEndsAt" + std::to_string(cut) +
                                                   kindName(steps[cut].kind);
      const Expect expect = questionLeft ? Expect::inputEnded : Expect::wholeDialogue;
      const std::string input = answersOf(steps, 0, cut);
      cases.push_back({name, path, input, expect});
      if (cut > 0 && steps[cut - 1].kind == StepKind::number) {
        // The input also ends with the digits themselves, no newline after them.
        cases.push_back(
            {name + "RightAfterDigits", path, input.substr(0, input.size() - 1), expect});
      }
    }
    for (std::size_t at = 0; at < steps.size(); ++at) {
      if (steps[at].kind != StepKind::number) {
        continue;
      }
      for (const BadNumber& bad : kBadNumbers) {
        // The answers after it follow, so a tool that read on would show it.
        std::string input =
            answersOf(steps, 0, at) + bad.text + " " + answersOf(steps, at + 1, steps.size());
        cases.push_back({path.name + "_" + bad.label + "At" + std::to_string(at), path, input,
                         Expect::notANumber});
      }
    }
  }
  return cases;
}

class DialogueEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(DialogueEndTest, EndsCleanly) {
  const EndCase& endCase = GetParam();
  const Bytes loaded = endCase.path.loadedBytes();
  const Bytes edited = endCase.path.editedBytes();
  ScratchFolder folder;
  folder.write("level.dat", loaded);

  ToolRun run = runTool(folder.path(), endCase.input);

  ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exitStatus, 0);
  const bool edits =
      endCase.expect == Expect::wholeDialogue && endCase.path.ending == Ending::edited;
  EXPECT_EQ(contains(run.output, kDone), edits) << run.output;
  switch (endCase.expect) {
    case Expect::inputEnded:
      EXPECT_TRUE(endsWith(run.output, kInputEnded)) << run.output;
      break;
    case Expect::notANumber:
      EXPECT_TRUE(endsWith(run.output, kNotANumber)) << run.output;
      break;
    case Expect::wholeDialogue:
      EXPECT_EQ(missingInOrder(run.output, endCase.path.shows), "") << run.output;
      break;
  }
  const bool copyRemoved =
      endCase.expect == Expect::wholeDialogue && endCase.path.ending == Ending::refusedCopyRemoved;
  expectFolder(filesIn(folder.path()), edits ? edited : loaded,
               copyRemoved ? std::nullopt : std::optional<Bytes>(loaded), loaded, edited);
}

INSTANTIATE_TEST_SUITE_P(AllPaths, DialogueEndTest, ::testing::ValuesIn(endCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
