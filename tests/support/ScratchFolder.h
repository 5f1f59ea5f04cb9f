#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A fresh, empty folder that is removed again at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, const Bytes& bytes) const;
  Bytes read(const std::string& name) const;
  bool has(const std::string& name) const;
  // Every file in the folder, by name; the folders in it are not files.
  std::map<std::string, Bytes> files() const;

 private:
  std::filesystem::path path_;
};

// Makes the scratch folder the current one for as long as it lives; the tool's own code works
// on fixed names in the current folder.
class InsideFolder {
 public:
  explicit InsideFolder(const ScratchFolder& folder);
  InsideFolder(const InsideFolder&) = delete;
  InsideFolder& operator=(const InsideFolder&) = delete;
  ~InsideFolder();

 private:
  std::filesystem::path previous_;
};

Bytes toBytes(const std::string& text);

// A whole file read in bulk, or no bytes when it cannot be read: a sanitized build reads byte
// by byte through stream iterators many times slower, and some tests read many big files.
Bytes readFile(const std::filesystem::path& file);
// Every file in the folder, by name, read as readFile does; the folders in it are left out.
std::map<std::string, Bytes> filesIn(const std::filesystem::path& folder);
// The names of the folders in the folder, sorted.
std::vector<std::string> foldersIn(const std::filesystem::path& folder);
