// Writes the end-to-end dialogue tables as JSON for the web page's browser tests, so that the
// page is held to the same rows as the native tool, from one source. Each row comes with what
// the native tool does in it, run twice in one folder (the page's "Run again" is a second start
// in a folder): the output of each run cut at every clearing of the screen, and the folder's
// files after it. To see the clearings, the tool's output goes to a pseudo-terminal, with
// TERM=xterm; the first run's output without them must be the row's expected output, and its
// files the row's expected files, or the export fails.
//
//   zorv-export-dialogues FILE.json
//
// Beside the rows, the names list as the native tool prints it with --names, for the page's own
// list to be held to.
//
// Rows that need what the browser has no form of (a file-size limit, a wrapper program,
// command-line arguments, files or folders beside level.dat before the run) are written with
// the reason they are skipped.

#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "NativeRuns.h"
#include "ScratchFolder.h"
#include "ToolRun.h"

namespace {

using namespace native;

struct NativeRun {
  std::vector<std::string> screens;
  std::map<std::string, Bytes> files;
};

std::string runJson(const NativeRun& run) {
  std::ostringstream json;
  json << "{\"screens\": [";
  for (std::size_t i = 0; i < run.screens.size(); ++i) {
    json << (i > 0 ? ", " : "") << quoted(base64(run.screens[i]));
  }
  json << "], \"files\": {";
  bool first = true;
  for (const auto& [name, bytes] : run.files) {
    json << (first ? "" : ", ") << quoted(name) << ": " << quoted(base64(asText(bytes)));
    first = false;
  }
  json << "}}";
  return json.str();
}

std::optional<std::string> whySkipped(const Dialogue& dialogue) {
  if (dialogue.options.fileSizeLimit) {
    return "needs a file-size limit, which the browser has no form of";
  }
  if (!dialogue.options.wrapper.empty()) {
    return "runs the tool under " + dialogue.options.wrapper.front() + ", a native program";
  }
  if (!dialogue.options.arguments.empty()) {
    return "gives the tool command-line arguments, which the page has none of";
  }
  if (!dialogue.placedFiles.empty() || !dialogue.placedFolders.empty()) {
    return "starts with files or folders beside level.dat, which the page's chooser does not give";
  }
  return std::nullopt;
}

std::string dialogueJson(const std::string& table, const Dialogue& dialogue) {
  std::ostringstream json;
  json << "{\"table\": " << quoted(table) << ", \"name\": " << quoted(dialogue.name);
  json << ", \"world\": "
       << (dialogue.world ? quoted(base64(asText(*dialogue.world))) : std::string("null"));
  json << ", \"input\": " << quoted(base64(dialogue.input));
  if (std::optional<std::string> reason = whySkipped(dialogue)) {
    json << ", \"skip\": " << quoted(*reason) << "}";
    return json.str();
  }
  ScratchFolder folder;
  if (dialogue.world) {
    folder.write("level.dat", *dialogue.world);
  }
  std::vector<NativeRun> runs;
  for (int start = 0; start < 2; ++start) {
    NativeRun run;
    run.screens = screensOf(runOnTerminal(folder, dialogue.input));
    run.files = folder.files();
    runs.push_back(std::move(run));
  }
  if (joined(runs[0].screens) != dialogue.expectedOutput ||
      runs[0].files != dialogue.expectedFiles) {
    fail(table + "/" + dialogue.name + ": on a terminal the tool did not run as the table says");
  }
  json << ", \"runs\": [" << runJson(runs[0]) << ", " << runJson(runs[1]) << "]}";
  return json.str();
}

// What the native tool prints for --names.
std::string nativeNamesList() {
  ScratchFolder folder;
  RunOptions options;
  options.arguments = {"--names"};
  ToolRun run = runTool(folder.path(), "", options);
  if (!run.exitedNormally || run.exitStatus != 0 || run.output.empty()) {
    fail("the tool did not print its names list");
  }
  return run.output;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: zorv-export-dialogues FILE.json\n";
    return 2;
  }
  std::vector<std::string> rows;
  for (const DialogueTable& table : allDialogueTables()) {
    for (const Dialogue& dialogue : table.dialogues) {
      rows.push_back(dialogueJson(table.name, dialogue));
    }
  }
  writeJsonRows(argv[1], "\"namesList\": " + quoted(base64(nativeNamesList())) + ",\n", "dialogues",
                rows);
  std::cout << rows.size() << " dialogues written to " << argv[1] << "\n";
  return 0;
}
