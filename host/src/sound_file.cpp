#include "sound_file.hpp"

#include <array>
#include <cstring>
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
  auto opened = WholeFile::open(path);
  if (!opened) return opened.error();
  WholeFile file = opened.take();

  SF_INFO info{};
  info.samplerate = kExportRate;
  info.channels = kExportChannels;
  info.format = format->container | (bits == 24 ? format->encoding24 : format->encoding);
  SNDFILE* sound = sf_open_fd(file.descriptor(), SFM_WRITE, &info, SF_FALSE);
  // Going out of scope, the file removes its temporary name.
  if (sound == nullptr)
    return Error{std::string("the sound file could not be started: ") + sf_strerror(nullptr)};
  // A sample past full scale is held there, never wrapped round.
  sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return SoundFileWriter(std::move(file), sound);
}

SoundFileWriter::SoundFileWriter(SoundFileWriter&& other) noexcept
    : file_(std::move(other.file_)),
      sound_(std::exchange(other.sound_, nullptr)),
      frames_(other.frames_) {}

SoundFileWriter::~SoundFileWriter() { abandon(); }

Result<bool> SoundFileWriter::write(std::span<const float> interleaved) {
  if (sound_ == nullptr) return Error{"the sound file is closed"};
  if (interleaved.size() % kExportChannels != 0) return Error{"a piece of half a frame"};
  const auto frames = static_cast<sf_count_t>(interleaved.size() / kExportChannels);
  const sf_count_t written = sf_writef_float(sound_, interleaved.data(), frames);
  if (written != frames) {
    const std::string why = sf_strerror(sound_);
    abandon();
    return Error{"the sound file could not be written: " + why};
  }
  frames_ += frames;
  return true;
}

Result<bool> SoundFileWriter::finish() {
  if (sound_ == nullptr) return Error{"the sound file is closed"};
  // Closing writes the codecs' last pages and the headers' lengths; the
  // file then syncs them and takes its name.
  const int closed = sf_close(std::exchange(sound_, nullptr));
  if (closed != 0) {
    const std::string why = sf_error_number(closed);
    abandon();
    return Error{"the sound file could not be finished: " + why};
  }
  return file_.finish();
}

// libsndfile lets go of the descriptor before the file closes it.
void SoundFileWriter::abandon() {
  close();
  file_.abandon();
}

void SoundFileWriter::close() {
  if (sound_ != nullptr) sf_close(std::exchange(sound_, nullptr));
}

}  // namespace zendula
