#include "worldfile/WorkingFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadHere.h"
#include "ScratchFolder.h"
#include "platform/Interrupts.h"
#include "worldfile/EditFiles.h"

namespace {

using Files = std::map<std::string, Bytes>;

class WorkingFileTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  InsideFolder inside{folder};
};

// Every name the interrupt cleanup has room for, taken.
std::vector<platform::CleanupEntry> fillTheCleanupList() {
  std::vector<platform::CleanupEntry> entries;
  for (std::size_t i = 0; i < platform::kCleanupEntries; ++i) {
    platform::Result<platform::CleanupEntry> entry =
        platform::CleanupEntry::add("taken" + std::to_string(i));
    if (entry.ok()) {
      entries.push_back(std::move(entry.value()));
    }
  }
  return entries;
}

// A file the cleanup could not remove after an interrupt is never made: the edit fails and says
// why, and nothing is left behind.
TEST_F(WorkingFileTest, AFullCleanupListIsAFailureThatMakesNothing) {
  folder.write("level.dat", toBytes("old world"));
  LoadedWorld world = loadHere();
  const Files before = folder.files();
  const std::vector<platform::CleanupEntry> taken = fillTheCleanupList();
  ASSERT_EQ(taken.size(), platform::kCleanupEntries);

  FileResult<WorkingFile> claimed = WorkingFile::claim("level.dat.countfinder");
  ASSERT_FALSE(claimed.ok());
  EXPECT_EQ(describe(claimed.failure()),
            "Could not create level.dat.countfinder: too many working files \n");

  EditFiles edit(world, "levelhealth.dat");
  FileOutcome pass = edit.runPass("level.dat", "levelhealth.dat",
                                  [](ByteStream&, ByteStream&) { return FileOutcome(); });
  EXPECT_EQ(describe(pass), "Could not create levelhealth.dat: too many working files \n");
  EXPECT_EQ(folder.files(), before);
}

TEST_F(WorkingFileTest, AFileIsRemovedWhenItsOwnerGoesUnlessItIsKept) {
  {
    FileResult<WorkingFile> removed = WorkingFile::claim("removed");
    FileResult<WorkingFile> kept = WorkingFile::claim("kept");
    ASSERT_TRUE(removed.ok() && kept.ok());
    FileResult<ByteStream> a = removed.value().create({});
    FileResult<ByteStream> b = kept.value().create({});
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_TRUE(a.value().close().ok());
    EXPECT_TRUE(b.value().close().ok());
    kept.value().keep();
  }
  EXPECT_EQ(folder.files(), (Files{{"kept", {}}}));
}

// What stands at the name is removed first; a folder there is no file of the tool's, and is
// refused with its reason.
TEST_F(WorkingFileTest, AFolderAtTheNameIsRefusedWithItsReason) {
  std::filesystem::create_directory(folder.path() / "levelhealth.dat");
  FileResult<WorkingFile> file = WorkingFile::claim("levelhealth.dat");
  ASSERT_TRUE(file.ok());
  FileResult<ByteStream> created = file.value().create({});
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(describe(created.failure()), "Could not remove levelhealth.dat: Is a directory \n");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "levelhealth.dat"));
}

}  // namespace
