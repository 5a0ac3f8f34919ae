#include "sound_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "base64.hpp"

namespace zendula {
namespace {

constexpr std::array kFormats{
    SoundFormat{"wav", SF_FORMAT_WAV, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24},
    // FLAC is lossless: 24 bits keep everything the float render holds
    // above the limiter's floor.
    SoundFormat{"flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24, SF_FORMAT_PCM_24},
    SoundFormat{"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, SF_FORMAT_VORBIS},
    SoundFormat{"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, SF_FORMAT_OPUS},
};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::optional<std::vector<float>> decode_samples(std::string_view base64) {
  const auto bytes = decode_base64(base64);
  if (!bytes || bytes->size() % sizeof(float) != 0) return std::nullopt;
  std::vector<float> out(bytes->size() / sizeof(float));
  // An empty piece has no buffer to copy from: memcpy takes no null pointer.
  if (!bytes->empty()) std::memcpy(out.data(), bytes->data(), bytes->size());
  return out;
}

std::optional<SoundFormat> sound_format_for(std::string_view file_name) {
  const auto slash = file_name.rfind('/');
  const auto base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const auto dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string extension = lower(base.substr(dot + 1));
  for (const auto& format : kFormats) {
    if (format.extension == extension) return format;
  }
  return std::nullopt;
}

Result<SoundFileWriter> SoundFileWriter::open(const std::string& path, int bits) {
  const auto format = sound_format_for(path);
  if (!format) return Error{"not a sound file's name: " + path};
  if (bits != 16 && bits != 24) return Error{"no such sample size: " + std::to_string(bits)};
  const std::filesystem::path target(path);
  // Hidden, in the same folder: the rename at the end cannot cross file
  // systems, and a folder view does not show a half-written file.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"));
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Error{system_error(target.parent_path().string())};
  std::string temporary(name.data());
  fchmod(fd, 0644);

  SF_INFO info{};
  info.samplerate = kExportRate;
  info.channels = kExportChannels;
  info.format = format->container | (bits == 24 ? format->encoding24 : format->encoding);
  SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (file == nullptr) {
    const std::string why = sf_strerror(nullptr);
    ::close(fd);
    std::remove(temporary.c_str());
    return Error{"the sound file could not be started: " + why};
  }
  // A sample past full scale is held there, never wrapped round.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return SoundFileWriter(path, std::move(temporary), file);
}

SoundFileWriter::SoundFileWriter(SoundFileWriter&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      file_(std::exchange(other.file_, nullptr)),
      frames_(other.frames_) {
  other.temporary_.clear();
}

SoundFileWriter::~SoundFileWriter() { abandon(); }

Result<bool> SoundFileWriter::write(std::span<const float> interleaved) {
  if (file_ == nullptr) return Error{"the sound file is closed"};
  if (interleaved.size() % kExportChannels != 0) return Error{"a piece of half a frame"};
  const auto frames = static_cast<sf_count_t>(interleaved.size() / kExportChannels);
  const sf_count_t written = sf_writef_float(file_, interleaved.data(), frames);
  if (written != frames) {
    const std::string why = sf_strerror(file_);
    abandon();
    return Error{"the sound file could not be written: " + why};
  }
  frames_ += frames;
  return true;
}

Result<bool> SoundFileWriter::finish() {
  if (file_ == nullptr) return Error{"the sound file is closed"};
  // Closing writes the codecs' last pages and the headers' lengths.
  sf_write_sync(file_);
  const int closed = sf_close(std::exchange(file_, nullptr));
  if (closed != 0) {
    const std::string why = sf_error_number(closed);
    abandon();
    return Error{"the sound file could not be finished: " + why};
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const std::string why = system_error(path_);
    abandon();
    return Error{why};
  }
  temporary_.clear();
  return true;
}

void SoundFileWriter::abandon() {
  close();
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

void SoundFileWriter::close() {
  if (file_ != nullptr) sf_close(std::exchange(file_, nullptr));
}

}  // namespace zendula
