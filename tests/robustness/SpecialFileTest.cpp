// A level.dat that is no plain file: a FIFO would block a reader until something writes into
// it, and a device could be changed by opening it. The tool refuses both before anything opens
// them, says why, and ends at once without making a file. Nor does a FIFO at a working file's
// name hold it up: a file is made only where nothing stands, and never by opening what does.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "ToolRun.h"
#include "Transcript.h"

namespace {

struct SpecialFile {
  std::string what;
  std::function<bool(const std::filesystem::path&)> make;
};

// The names in a folder, without reading any of them: reading a FIFO would block the test.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(SpecialFileTest, ALevelDatThatIsNoPlainFileIsRefusedAtOnce) {
  const std::vector<SpecialFile> files = {
      {"a FIFO", [](const auto& at) { return ::mkfifo(at.c_str(), 0644) == 0; }},
      {"a link to a device",
       [](const auto& at) { return ::symlink("/dev/zero", at.c_str()) == 0; }},
  };
  for (const SpecialFile& file : files) {
    SCOPED_TRACE(file.what);
    ScratchFolder folder;
    ASSERT_TRUE(file.make(folder.path() / "level.dat"));
    ToolRun run = runTool(folder.path(), "x y Health 30 x\n");
    EXPECT_EQ(run.output, transcript::kStartScreen + transcript::kLoading +
                              "Could not read level.dat: it is not a regular file \n" +
                              transcript::kStartCopyFailed);
    EXPECT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"level.dat"});
  }
}

// With no level.dat, the empty level.dat.copy that marks the attempt is not made over a FIFO
// standing at its name, which a writer would wait on until something read it.
TEST(SpecialFileTest, AFifoAtTheStartCopysNameIsNeverOpened) {
  ScratchFolder folder;
  ASSERT_EQ(::mkfifo((folder.path() / "level.dat.copy").c_str(), 0644), 0);
  ToolRun run = runTool(folder.path(), "x y Health 30 x\n");
  EXPECT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.output,
            transcript::kStartScreen + transcript::kLoading + transcript::kMissingWorld);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"level.dat.copy"});
  struct stat status {};
  ASSERT_EQ(::lstat((folder.path() / "level.dat.copy").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
