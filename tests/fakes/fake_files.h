#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/files.h"

namespace lanthorn::testing {

// Files in memory. A test puts files in, marks paths that fail, and reads what was written.
// A write needs the folder it goes into: a path without "/", or one under a folder put in.
class FakeFiles : public Files {
 public:
  std::optional<std::uint64_t> Probe(const std::string& path) override;
  std::unique_ptr<FileReader> Open(const std::string& path) override;
  void WriteAtomically(const std::string& path, const Bytes& contents) override;

  // A regular file at `path`.
  void put(const std::string& path, Bytes contents) { files[path] = std::move(contents); }
  // A folder or a device at `path`: there, but no regular file.
  void PutFolder(const std::string& path) { folders.insert(path); }

  std::map<std::string, Bytes> files;
  std::set<std::string> folders;
  // Paths that cannot be looked at, opened or written (FileError).
  std::set<std::string> unreachable;
  // Paths whose reads fail after this many bytes, as a disk that goes away.
  std::map<std::string, std::size_t> readable_bytes;
  int writes = 0;
};

}  // namespace lanthorn::testing
