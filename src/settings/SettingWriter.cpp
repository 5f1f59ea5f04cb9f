/*
 * Writes one integer setting into a world: the world file is rewritten into a working file, which
 * replaces it only when the rewrite reports a result other than 0.
 */
#include "settings/SettingWriter.h"

#include "worldfile/FileNames.h"
#include "worldfile/TagRewriter.h"

EditResult writeSetting(EditFiles& edit, const std::string& workingFile, const TagField& field,
                        int value) {
  FileResult<std::uint64_t> rewritten =
      rewriteAfterTag(edit, files::kWorld, workingFile, field, value);
  if (!rewritten.ok()) {
    return rewritten.failure();
  }
  // A 0 is no failure: the edit ends here and replaceWorld() is not called.
  if (rewritten.value() == 0) {
    return worldUnchanged(edit.removeAll());
  }
  FileResult<EditFiles::ReplacedWorld> replaced = edit.replaceWorld();
  if (!replaced.ok()) {
    return replaced.failure();
  }
  return worldReplaced({}, replaced.value().folderSync);
}
