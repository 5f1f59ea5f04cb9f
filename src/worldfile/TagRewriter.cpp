/*
 * Runs the stream passes over an edit's files: EditFiles supplies the two streams, the pass of the
 * same name works on them, and the caller gets the number of replaced values or a failure. The two
 * slot passes first check whether anything is chosen and otherwise settle for a plain copy.
 */
#include "worldfile/TagRewriter.h"

#include "worldfile/ByteStream.h"
#include "worldfile/EditFiles.h"

namespace {

// runPass gives back only an outcome, so the count leaves the lambda through a captured variable.
// It counts only if runPass as a whole succeeds: a failure there discards a number the body has
// already set.
FileResult<std::uint64_t> countedPass(
    EditFiles& files, const std::string& input, const std::string& output,
    const std::function<FileResult<std::uint64_t>(ByteStream&, ByteStream&)>& body) {
  std::uint64_t substitutions = 0;
  FileOutcome outcome = files.runPass(input, output, [&](ByteStream& in, ByteStream& out) {
    FileResult<std::uint64_t> replaced = body(in, out);
    if (replaced.ok()) {
      substitutions = replaced.value();
    }
    return outcomeOf(replaced);
  });
  if (!outcome.ok()) {
    return outcome.failure();
  }
  return substitutions;
}

// With no slot chosen the output is the input, byte for byte: no need to look at it.
FileResult<std::uint64_t> unchangedCopy(EditFiles& files, const std::string& input,
                                        const std::string& output) {
  if (FileOutcome copied = files.copyPass(input, output); !copied.ok()) {
    return copied.failure();
  }
  return std::uint64_t{0};
}

}  // namespace

FileResult<std::uint64_t> rewriteAfterTag(EditFiles& files, const std::string& input,
                                          const std::string& output, const TagField& field,
                                          std::int64_t value) {
  return countedPass(files, input, output, [&](ByteStream& in, ByteStream& out) {
    // The ByteStream arguments select the overload that works on streams, so this is no recursion.
    return rewriteAfterTag(in, out, field, value);
  });
}

FileResult<std::uint64_t> rewriteSelected(EditFiles& files, const std::string& input,
                                          const std::string& output,
                                          std::span<const NewValue> newValues,
                                          const TagField& valueField) {
  if (!anyChosen(newValues)) {
    return unchangedCopy(files, input, output);
  }
  return countedPass(files, input, output, [&](ByteStream& in, ByteStream& out) {
    return rewriteSelected(in, out, newValues, valueField);
  });
}

FileResult<std::uint64_t> rewriteBeforeSlots(EditFiles& files, const std::string& input,
                                             const std::string& output,
                                             const std::array<FieldBeforeSlot, 2>& fields) {
  // One chosen value in either field is enough to need the pass: with {none, 5} for the first and
  // nothing for the second, slot 1 must still be looked for.
  if (!anyChosen(fields[0].newValues) && !anyChosen(fields[1].newValues)) {
    return unchangedCopy(files, input, output);
  }
  return countedPass(files, input, output, [&](ByteStream& in, ByteStream& out) {
    return rewriteBeforeSlots(in, out, fields);
  });
}
