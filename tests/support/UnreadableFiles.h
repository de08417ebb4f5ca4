#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct UnreadableFile {
  std::filesystem::path file;
  std::string reason;  // what a loader says after "cannot read the ... file: "
};

// A missing file, a folder and a pipe nobody writes to, made in `dir` with names ending in
// `extension`: what a loader must refuse at once, without waiting or throwing.
inline std::vector<UnreadableFile> MakeUnreadableFiles(const std::filesystem::path& dir,
                                                       const std::string& extension) {
  const std::vector<UnreadableFile> files = {{dir / ("none" + extension), "it does not exist"},
                                             {dir / ("folder" + extension), "not a regular file"},
                                             {dir / ("pipe" + extension), "not a regular file"}};
  std::filesystem::create_directory(files[1].file);
  EXPECT_EQ(mkfifo(files[2].file.c_str(), 0600), 0);
  return files;
}

}  // namespace test_support
