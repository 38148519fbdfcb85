#pragma once

#include "platform/files.h"

namespace lanthorn {

// The files on this computer's disks. Paths are UTF-8.
class QtFiles : public Files {
 public:
  std::optional<std::uint64_t> Probe(const std::string& path) override;
  std::unique_ptr<FileReader> Open(const std::string& path) override;
  void WriteAtomically(const std::string& path, const Bytes& contents) override;
};

}  // namespace lanthorn
