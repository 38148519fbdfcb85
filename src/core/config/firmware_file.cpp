#include "config/firmware_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace lanthorn {

namespace {

namespace fs = std::filesystem;

class DiskReader : public FirmwareReader {
 public:
  explicit DiskReader(const std::string& path)
      : path_(path), stream_(fs::path(path), std::ios::binary | std::ios::ate) {
    if (!stream_) throw FileError("Cannot open " + path);
    const std::streamoff end = stream_.tellg();
    if (end < 0) throw FileError("Cannot read " + path);
    size_ = static_cast<std::uint64_t>(end);
    stream_.seekg(0);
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
  std::ifstream stream_;
  std::uint64_t size_ = 0;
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

// The file was looked at when it was chosen; its size now is what the open stream says.
std::unique_ptr<FirmwareReader> DiskFirmwareFiles::Open(const std::string& path) {
  return std::make_unique<DiskReader>(path);
}

void WriteFileAtomically(const std::string& path, const std::string& contents) {
  const fs::path target(path);
  fs::path temporary = target;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      throw FileError("Cannot create " + temporary.string() + ": " +
                      std::error_code(errno, std::generic_category()).message());
    }
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw FileError("Cannot write " + temporary.string());
    }
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw FileError("Cannot replace " + path + ": " + error.message());
  }
}

}  // namespace lanthorn
