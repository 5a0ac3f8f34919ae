// A file whose bytes come in one piece (a MIDI file the page makes): opened
// under a hidden temporary name beside the chosen one, so that an
// unwritable folder is known before any work, and renamed over the chosen
// name only once every byte is on disk. A failure, or a writer dropped
// before it finishes, leaves no partial file (and an older file of that
// name as it was).
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace zendula {

class WholeFile {
 public:
  static Result<WholeFile> open(const std::string& path);
  WholeFile(WholeFile&& other) noexcept;
  WholeFile& operator=(WholeFile&&) = delete;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  // Removes the temporary file when the bytes never got their name.
  ~WholeFile();

  // Writes every byte, syncs, and gives the file its name; spent either way.
  Result<bool> finish(std::string_view bytes);

  const std::string& path() const { return path_; }
  const std::string& temporary_path() const { return temporary_; }

 private:
  WholeFile(std::string path, std::string temporary, int fd)
      : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd) {}
  void abandon();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace zendula
