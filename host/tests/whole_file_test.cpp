/*
 * Checks that a whole-file writer shows its target name only once the content is complete. Each
 * test works in its own temporary folder, opens a target there, then finishes it, drops it or
 * expects the open to fail. The folder's listing and the bytes read back serve as evidence.
 */
#include "whole_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temporary_folder.hpp"

namespace zendula {
namespace {

namespace fs = std::filesystem;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A path that cannot be opened reads as an empty string, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WholeFile, IsHiddenUntilEveryByteIsWrittenThenHasItsName) {
  TemporaryFolder folder;
  const std::string path = folder.file("take.mid");
  // Bytes a text writer would mangle: a NUL, a high byte, a line end.
  const std::string bytes("MThd\0\0\0\x06\xff\r\n", 11);
  auto opened = WholeFile::open(path);
  ASSERT_TRUE(opened) << opened.error().message;
  WholeFile file = opened.take();
  const std::string temporary = file.temporary_path();
  EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(path).parent_path());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(fs::path(temporary).filename().string().rfind(".take.mid.", 0), 0u);
  EXPECT_EQ(folder.names(), std::vector<std::string>{fs::path(temporary).filename()});
  ASSERT_TRUE(file.finish(bytes));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"take.mid"});
  EXPECT_EQ(read(path), bytes);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask strips the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // Spent: a second finish writes nothing.
  EXPECT_FALSE(file.finish("more"));
  EXPECT_EQ(read(path), bytes);
}

TEST(WholeFile, DroppedUnfinishedLeavesNoFileAndTheOlderOneAsItWas) {
  TemporaryFolder folder;
  const std::string path = folder.file("take.mid");
  std::ofstream(path) << "older";
  {
    // Both objects die at the closing brace, before the checks that follow.
    auto opened = WholeFile::open(path);
    ASSERT_TRUE(opened);
    WholeFile moved = opened.take();
    // The older take.mid and the unfinished temporary file.
    EXPECT_EQ(folder.names().size(), 2u);
  }
  EXPECT_EQ(folder.names(), std::vector<std::string>{"take.mid"});
  EXPECT_EQ(read(path), "older");
}

TEST(WholeFile, AFolderThatIsNotThereIsToldByName) {
  TemporaryFolder folder;
  auto opened = WholeFile::open(folder.file("missing/take.mid"));
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().message.find("missing"), std::string::npos);
  EXPECT_NE(opened.error().message.find("No such file"), std::string::npos);
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace zendula
