/*
 * Gives a test its own temporary folder and simple ways to fill, read and list it. ScratchFolder
 * owns the directory and removes it with its contents, while InsideFolder switches the whole
 * process into it and back. Declare InsideFolder after its ScratchFolder, so that it is destroyed
 * first and the process has left before the folder goes.
 */
#include "ScratchFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorv-test-XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself, so afterwards it holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder");
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The overload taking an error code reports failure without throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::write(const std::string& name, const Bytes& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // This catches a failed open too, since writing to an unopened stream leaves it failed.
  if (!out) {
    throw std::runtime_error("cannot write " + name);
  }
}

Bytes ScratchFolder::read(const std::string& name) const {
  // A missing file and an empty one both give no bytes; has() tells them apart.
  return readFile(path_ / name);
}

bool ScratchFolder::has(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

std::map<std::string, Bytes> ScratchFolder::files() const {
  return filesIn(path_);
}

InsideFolder::InsideFolder(const ScratchFolder& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder.path());
}

InsideFolder::~InsideFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

Bytes toBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Bytes bytes;
  if (!in) {
    return bytes;
  }
  in.seekg(0, std::ios::end);
  bytes.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Keeps only the bytes really read, should the read come up short of the measured size.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::map<std::string, Bytes> filesIn(const std::filesystem::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_directory()) {
      files[entry.path().filename().string()] = readFile(entry.path());
    }
  }
  return files;
}

std::vector<std::string> foldersIn(const std::filesystem::path& folder) {
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_directory()) {
      folders.push_back(entry.path().filename().string());
    }
  }
  // Directory iteration has no fixed order, so sorting makes the result comparable.
  std::sort(folders.begin(), folders.end());
  return folders;
}
