#include "settings/SettingWriter.h"

#include "worldfile/FileNames.h"
#include "worldfile/TagRewriter.h"

EditResult writeSetting(EditFiles& edit, const std::string& workingFile, const TagField& field,
                        int value) {
  OrFailure<std::uint64_t> rewritten =
      rewriteAfterTag(edit, files::kWorld, workingFile, field, value);
  if (!rewritten.ok()) {
    return EditResult::failed(rewritten.failure());
  }
  if (rewritten.value() == 0) {
    return EditResult::unchanged(edit.removeAll());
  }
  if (FileOutcome replaced = edit.replaceWorld(); !replaced.isOk()) {
    return EditResult::failed(replaced);
  }
  return EditResult::replaced();
}
