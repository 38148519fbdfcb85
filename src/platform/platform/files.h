#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/bytes.h"

namespace lanthorn {

// A file that cannot be looked at, opened, read or written; what() describes it.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One file open for reading, front to back.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // The size in bytes when it was opened.
  virtual std::uint64_t size() const = 0;
  // Exactly the next `count` bytes; throws FileError when they cannot all be read.
  virtual Bytes Read(std::size_t count) = 0;
};

// The files on this computer's disks: the firmware the user chose, and what the program
// writes out.
class Files {
 public:
  virtual ~Files() = default;
  // The size of the regular file at `path`; nothing when there is none (a folder or a
  // device is none either). Throws FileError when the path cannot be looked at.
  virtual std::optional<std::uint64_t> Probe(const std::string& path) = 0;
  // Throws FileError, also when there is no regular file at `path`.
  virtual std::unique_ptr<FileReader> Open(const std::string& path) = 0;
  // Replaces the file at `path` with `contents` in one step: whoever reads it finds the old
  // contents or the new, never a part. On a failure the old file is left as it was; throws
  // FileError.
  virtual void WriteAtomically(const std::string& path, const Bytes& contents) = 0;
};

}  // namespace lanthorn
