// A click track written to a sound file: the formats the page may ask for,
// each by the file name's extension, and the writer that encodes what the
// page renders, piece by piece, with libsndfile, into a WholeFile: under a
// temporary name beside the chosen one, renamed over it only when it is
// whole, so a cancel or a failure part-way leaves no partial file (and an
// older file of that name as it was).
#pragma once

#include <sndfile.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "whole_file.hpp"

namespace zendula {

// One row per extension the page's export table offers for sound.
struct SoundFormat {
  std::string_view extension;  // lower case, without the dot
  int container;               // SF_FORMAT_WAV, SF_FORMAT_FLAC, SF_FORMAT_OGG
  int encoding;                // the subtype for 16-bit samples, or the codec
  int encoding24;              // the subtype for 24-bit samples; the same for a codec
};

// The format a file name asks for by its extension (any case), or nullopt.
std::optional<SoundFormat> sound_format_for(std::string_view file_name);

// Every click track is 48 kHz stereo: the rate Opus is made for, and the
// one recording software uses by default.
inline constexpr int kExportRate = 48000;
inline constexpr int kExportChannels = 2;
// The longest click track, and the longest count-in before it.
inline constexpr double kMaxExportMinutes = 60;
inline constexpr int kMaxCountInBars = 4;

// A piece as the page hands it over: the bytes of its 32-bit floats (this
// machine's order, as the page and the host share it), in base64, as the
// channel between them carries strings fast and typed arrays not at all.
// Nullopt for text that is not base64 of whole floats.
std::optional<std::vector<float>> decode_samples(std::string_view base64);

class SoundFileWriter {
 public:
  // Opens a temporary file beside `path` for the format of its extension;
  // `bits` (16 or 24) is the sample size of a PCM format, ignored by a codec.
  static Result<SoundFileWriter> open(const std::string& path, int bits);
  SoundFileWriter(SoundFileWriter&& other) noexcept;
  SoundFileWriter& operator=(SoundFileWriter&&) = delete;
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;
  // A writer that was never finished removes its temporary file.
  ~SoundFileWriter();

  // Frames of interleaved samples, full scale at ±1.
  Result<bool> write(std::span<const float> interleaved);
  // Closes the file and gives it its name; the writer is spent either way.
  Result<bool> finish();
  // Closes and removes the temporary file.
  void abandon();

  long long frames() const { return frames_; }
  const std::string& path() const { return file_.path(); }
  const std::string& temporary_path() const { return file_.temporary_path(); }

 private:
  SoundFileWriter(WholeFile file, SNDFILE* sound) : file_(std::move(file)), sound_(sound) {}
  void close();

  WholeFile file_;
  // Writes through file_'s descriptor, which stays file_'s to close.
  SNDFILE* sound_ = nullptr;
  long long frames_ = 0;
};

}  // namespace zendula
