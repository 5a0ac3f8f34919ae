// A file that gets its name only once it is whole: opened under a hidden
// temporary name beside the chosen one, so that an unwritable folder is
// known before any work, and renamed over the chosen name only once every
// byte is on disk. A failure, or a writer dropped before it finishes,
// leaves no partial file (and an older file of that name as it was). Its
// bytes come in one piece (a MIDI file the page makes), or through its
// descriptor from an encoder that writes as it goes (a click track).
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
  // Syncs what was written through descriptor() and gives the file its
  // name; spent either way.
  Result<bool> finish();
  // Closes and removes the temporary file.
  void abandon();

  // The temporary file, open for writing, until the file is finished or
  // abandoned (then -1); lent, never to be closed by the borrower.
  int descriptor() const { return fd_; }
  const std::string& path() const { return path_; }
  const std::string& temporary_path() const { return temporary_; }

 private:
  WholeFile(std::string path, std::string temporary, int fd)
      : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd) {}

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace zendula
