#include "qt/qt_files.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <filesystem>
#include <system_error>

namespace lanthorn {

namespace {

namespace fs = std::filesystem;

// UTF-8 on every system, where a plain std::string would take the local code page.
fs::path PathOf(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

class QtFileReader : public FileReader {
 public:
  QtFileReader(const std::string& path, std::uint64_t size)
      : path_(path), size_(size), file_(QString::fromStdString(path)) {
    if (!file_.open(QIODevice::ReadOnly)) throw FileError("Cannot open " + path);
  }
  std::uint64_t size() const override { return size_; }
  Bytes Read(std::size_t count) override {
    Bytes bytes(count);
    std::size_t got = 0;
    while (got < count) {
      const qint64 read =
          file_.read(reinterpret_cast<char*>(bytes.data() + got), static_cast<qint64>(count - got));
      if (read <= 0) throw FileError("Cannot read " + path_);
      got += static_cast<std::size_t>(read);
    }
    return bytes;
  }

 private:
  std::string path_;
  std::uint64_t size_;
  QFile file_;
};

}  // namespace

std::optional<std::uint64_t> QtFiles::Probe(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(PathOf(path), error);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (error) throw FileError(error.message() + ": " + path);
  if (status.type() != fs::file_type::regular) return std::nullopt;
  const std::uintmax_t size = fs::file_size(PathOf(path), error);
  if (error) throw FileError(error.message() + ": " + path);
  return static_cast<std::uint64_t>(size);
}

std::unique_ptr<FileReader> QtFiles::Open(const std::string& path) {
  const std::optional<std::uint64_t> size = Probe(path);
  if (!size) throw FileError("No such file: " + path);
  return std::make_unique<QtFileReader>(path, *size);
}

void QtFiles::WriteAtomically(const std::string& path, const Bytes& contents) {
  // Written beside the target and renamed over it when complete.
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) {
    throw FileError("Cannot write " + path + ": " + file.errorString().toStdString());
  }
  const auto size = static_cast<qint64>(contents.size());
  if (file.write(reinterpret_cast<const char*>(contents.data()), size) != size || !file.commit()) {
    throw FileError("Cannot write " + path + ": " + file.errorString().toStdString());
  }
}

}  // namespace lanthorn
