// What the logic relies on from files, held against the fake in memory and the Qt files in
// a temporary folder.
#include <gtest/gtest.h>

#include <string>

#include "platform_driver.h"

namespace lanthorn::testing {
namespace {

using DriverMaker = std::unique_ptr<FilesDriver> (*)();

class FilesContract : public ::testing::TestWithParam<DriverMaker> {
 protected:
  Files& files() { return driver->files(); }
  std::unique_ptr<FilesDriver> driver = GetParam()();
};

Bytes EveryValue(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return bytes;
}

bool ThrowsFileError(const std::function<void()>& call) {
  try {
    call();
  } catch (const FileError&) {
    return true;
  }
  return false;
}

TEST_P(FilesContract, AWrittenFileReadsBackExactly_ChunkByChunk) {
  const std::string path = driver->path("firmware.bin");
  const Bytes contents = EveryValue(3000);
  files().WriteAtomically(path, contents);
  EXPECT_EQ(files().Probe(path), 3000u);

  auto reader = files().Open(path);
  EXPECT_EQ(reader->size(), 3000u);
  Bytes read;
  for (std::size_t chunk : {1024, 1024, 952}) {
    const Bytes piece = reader->Read(chunk);
    ASSERT_EQ(piece.size(), chunk);
    read.insert(read.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(read, contents);
  EXPECT_TRUE(ThrowsFileError([&] { reader->Read(1); }));
}

TEST_P(FilesContract, WritingAgainReplacesTheWholeFile) {
  const std::string path = driver->path("export.csv");
  files().WriteAtomically(path, EveryValue(5000));
  files().WriteAtomically(path, Bytes{'n', 'e', 'w'});
  EXPECT_EQ(files().Probe(path), 3u);
  EXPECT_EQ(files().Open(path)->Read(3), (Bytes{'n', 'e', 'w'}));

  files().WriteAtomically(path, Bytes{});
  EXPECT_EQ(files().Probe(path), 0u);
}

TEST_P(FilesContract, MissingFilesAndFoldersAreNoFile) {
  driver->MakeFolder("folder");
  const std::string missing = driver->path("missing.bin");
  const std::string folder = driver->path("folder");
  const std::string in_missing_folder = driver->path("nowhere/file.bin");

  EXPECT_EQ(files().Probe(missing), std::nullopt);
  EXPECT_EQ(files().Probe(folder), std::nullopt);
  EXPECT_TRUE(ThrowsFileError([&] { files().Open(missing); }));
  EXPECT_TRUE(ThrowsFileError([&] { files().Open(folder); }));

  EXPECT_TRUE(ThrowsFileError([&] { files().WriteAtomically(folder, Bytes{1}); }));
  EXPECT_TRUE(ThrowsFileError([&] { files().WriteAtomically(in_missing_folder, Bytes{1}); }));
  EXPECT_EQ(files().Probe(in_missing_folder), std::nullopt);
}

std::string named(const ::testing::TestParamInfo<DriverMaker>&) { return "Scratch"; }

INSTANTIATE_TEST_SUITE_P(Fake, FilesContract, ::testing::Values(&MakeFakeFilesDriver), named);
INSTANTIATE_TEST_SUITE_P(Qt, FilesContract, ::testing::Values(&MakeQtFilesDriver), named);

}  // namespace
}  // namespace lanthorn::testing
