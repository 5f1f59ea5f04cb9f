#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names LevelDB gives the files of a database: NNNNNN.log, NNNNNN.ldb (older NNNNNN.sst),
// NNNNNN.dbtmp, MANIFEST-NNNNNN, with at least six digits, and CURRENT, LOCK, LOG, LOG.old.
namespace database {

enum class FileType { log, table, temporary, manifest };

struct NumberedFile {
  std::uint64_t number;
  FileType type;
};

// What a name of a folder's file is to LevelDB; none for a name it does not number.
std::optional<NumberedFile> numberedFileOf(std::string_view name);

// The name LevelDB gives a file of that number: "000012.log" for 12 and ".log".
std::string numberedName(std::uint64_t number, std::string_view extension);

}  // namespace database
