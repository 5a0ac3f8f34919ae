/*
 * Keeps the bytes under a temporary name until a rename puts them under the chosen one. The
 * overload of finish that takes bytes writes them and then hands over to the other, which syncs,
 * closes and renames in that order. fd_ and temporary_ record what is still to be cleaned up, and
 * abandon works from them, so it can run at any stage and more than once.
 */
#include "whole_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace zendula {
namespace {

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

Result<WholeFile> WholeFile::open(const std::string& path) {
  const std::filesystem::path target(path);
  // Hidden, in the same folder: the rename at the end cannot cross file
  // systems, and a folder view does not show a half-written file.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"));
  // mkostemp writes the chosen letters over the six X's, so it needs a writable buffer with its
  // own terminator.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Error{system_error(target.parent_path().string())};
  // mkostemp creates the file for its owner alone; the rename would carry that mode over to the
  // finished file.
  fchmod(fd, 0644);
  return WholeFile(path, std::string(name.data()), fd);
}

// The source is left with no descriptor and no temporary name, so its destructor cannot remove the
// file that has moved here.
WholeFile::WholeFile(WholeFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)) {}

WholeFile::~WholeFile() { abandon(); }

Result<bool> WholeFile::finish(std::string_view bytes) {
  if (fd_ < 0) return Error{"the file is closed"};
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    // A signal before any byte was written is no failure; the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // The text is taken before abandon, whose own system calls may change errno.
      const std::string why = system_error(path_);
      abandon();
      return Error{why};
    }
    // A write may take only part: 300 of 1000 bytes leaves 700 for the next round.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return finish();
}

Result<bool> WholeFile::finish() {
  if (fd_ < 0) return Error{"the file is closed"};
  // If the sync fails, the close is skipped and abandon does it; otherwise fd_ is already -1 when
  // close runs, so a failed close is not repeated.
  if (::fsync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0) {
    const std::string why = system_error(path_);
    abandon();
    return Error{why};
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const std::string why = system_error(path_);
    abandon();
    return Error{why};
  }
  // The name no longer exists after the rename; clearing it leaves the destructor nothing to
  // remove.
  temporary_.clear();
  return true;
}

void WholeFile::abandon() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

}  // namespace zendula
