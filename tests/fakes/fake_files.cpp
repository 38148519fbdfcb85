#include "fake_files.h"

#include <algorithm>
#include <cstdint>

namespace lanthorn::testing {

namespace {

class FakeReader : public FileReader {
 public:
  FakeReader(std::string path, Bytes contents, std::size_t readable)
      : path_(std::move(path)), contents_(std::move(contents)), readable_(readable) {}
  std::uint64_t size() const override { return contents_.size(); }
  Bytes Read(std::size_t count) override {
    if (position_ + count > std::min(readable_, contents_.size())) {
      throw FileError("Cannot read " + path_);
    }
    Bytes bytes(contents_.begin() + static_cast<std::ptrdiff_t>(position_),
                contents_.begin() + static_cast<std::ptrdiff_t>(position_ + count));
    position_ += count;
    return bytes;
  }

 private:
  std::string path_;
  Bytes contents_;  // a copy: the file may change after it was opened
  std::size_t readable_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<std::uint64_t> FakeFiles::Probe(const std::string& path) {
  if (unreachable.count(path)) throw FileError("Permission denied: " + path);
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  return it->second.size();
}

std::unique_ptr<FileReader> FakeFiles::Open(const std::string& path) {
  if (!Probe(path)) throw FileError("No such file: " + path);
  auto limit = readable_bytes.find(path);
  return std::make_unique<FakeReader>(path, files.at(path),
                                      limit == readable_bytes.end() ? SIZE_MAX : limit->second);
}

void FakeFiles::WriteAtomically(const std::string& path, const Bytes& contents) {
  if (unreachable.count(path) || folders.count(path)) throw FileError("Cannot write " + path);
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !folders.count(path.substr(0, slash))) {
    throw FileError("No such folder: " + path);
  }
  files[path] = contents;
  ++writes;
}

}  // namespace lanthorn::testing
