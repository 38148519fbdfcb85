#include "config/firmware_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace lanthorn {

namespace {

namespace fs = std::filesystem;

class DiskReader : public FirmwareReader {
 public:
  DiskReader(const std::string& path, std::uint64_t size)
      : path_(path), size_(size), stream_(fs::path(path), std::ios::binary) {
    if (!stream_) throw FileError("Cannot open " + path);
  }
  std::uint64_t size() const override { return size_; }
  Bytes Read(std::size_t count) override {
    Bytes bytes(count);
    stream_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(stream_.gcount()) != count) {
      throw FileError("Cannot read " + path_);
    }
    return bytes;
  }

 private:
  std::string path_;
  std::uint64_t size_;
  std::ifstream stream_;
};

}  // namespace

std::optional<std::uint64_t> DiskFirmwareFiles::Probe(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(fs::path(path), error);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (error) throw FileError(error.message() + ": " + path);
  // A folder or a device is no firmware file.
  if (status.type() != fs::file_type::regular) return std::nullopt;
  const std::uintmax_t size = fs::file_size(fs::path(path), error);
  if (error) throw FileError(error.message() + ": " + path);
  return static_cast<std::uint64_t>(size);
}

std::unique_ptr<FirmwareReader> DiskFirmwareFiles::Open(const std::string& path) {
  const std::optional<std::uint64_t> size = Probe(path);
  if (!size) throw FileError("No such file: " + path);
  return std::make_unique<DiskReader>(path, *size);
}

}  // namespace lanthorn
