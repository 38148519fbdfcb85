#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/bytes.h"
#include "platform/files.h"

namespace lanthorn {

// One firmware file open for reading, front to back.
class FirmwareReader {
 public:
  virtual ~FirmwareReader() = default;
  // The size in bytes when it was opened.
  virtual std::uint64_t size() const = 0;
  // Exactly the next `count` bytes; throws FileError when they cannot all be read.
  virtual Bytes Read(std::size_t count) = 0;
};

// Where the upload finds the file the user chose.
class FirmwareFiles {
 public:
  virtual ~FirmwareFiles() = default;
  // The size of the regular file at `path`; nothing when there is none. Throws FileError
  // when the path cannot be looked at.
  virtual std::optional<std::uint64_t> Probe(const std::string& path) = 0;
  // Throws FileError.
  virtual std::unique_ptr<FirmwareReader> Open(const std::string& path) = 0;
};

// Replaces the file at `path` with `contents` in one step: written beside it under another
// name, then renamed over it, so a reader finds the old contents or the new, and a failure
// leaves no part of a file under that name. Throws FileError with the reason.
void WriteFileAtomically(const std::string& path, const std::string& contents);

// The files on this computer's disks.
class DiskFirmwareFiles : public FirmwareFiles {
 public:
  std::optional<std::uint64_t> Probe(const std::string& path) override;
  std::unique_ptr<FirmwareReader> Open(const std::string& path) override;
};

}  // namespace lanthorn
