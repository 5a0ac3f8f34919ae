/*
 * Exercises the writer of exported sound files by reading its output back with libsndfile and by
 * looking at what remains in a temporary folder. A writer is opened for a path and a sample size,
 * takes interleaved stereo floats in pieces, and gives the file its chosen name only on finish.
 * Abandoned, dropped or failed writers must leave nothing behind. The decoding of the page's
 * base64 pieces is checked here too.
 */
#include "sound_file.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "temporary_folder.hpp"

namespace zendula {
namespace {

namespace fs = std::filesystem;

// A 440 Hz tone at half scale, left and right apart by a sign.
std::vector<float> tone(long frames) {
  std::vector<float> out;
  for (long i = 0; i < frames; ++i) {
    const float x = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / kExportRate));
    // Left then right, so the vector holds two floats a frame. The opposite signs make swapped or
    // merged channels show up in the comparison.
    out.push_back(x);
    out.push_back(-x);
  }
  return out;
}

struct Case {
  const char* name;
  int bits;
  int container;
  int encoding;
  // Decoded against written: exact to the last bit of the sample size for
  // PCM; for the lossy codecs only the length and the layout are asked.
  double exactTo;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name << " " << c.bits; }

class EachFormat : public testing::TestWithParam<Case> {};

TEST_P(EachFormat, WritesAFileLibsndfileReadsBackAt48kHzStereoWithEveryFrame) {
  const Case& c = GetParam();
  TemporaryFolder folder;
  const std::string path = folder.file(c.name);
  auto opened = SoundFileWriter::open(path, c.bits);
  ASSERT_TRUE(opened) << opened.error().message;
  SoundFileWriter writer = opened.take();
  // Three pieces of unequal length, as the page hands them over.
  const auto samples = tone(48000 + 4800 + 123);
  const std::span<const float> all(samples);
  // Offsets and lengths count frames and are doubled to index floats: the last piece starts at
  // float 105600 and is 246 long.
  for (auto [from, frames] : {std::pair{0L, 48000L}, {48000L, 4800L}, {52800L, 123L}}) {
    auto written = writer.write(all.subspan(from * 2, frames * 2));
    ASSERT_TRUE(written) << written.error().message;
  }
  ASSERT_TRUE(writer.finish());
  // Only the chosen name may remain, which shows that the temporary file is gone after finish.
  EXPECT_EQ(folder.names(), std::vector<std::string>{c.name});

  // libsndfile wants the format field zeroed before opening a file for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.container);
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.encoding);
  // 48000 + 4800 + 123 frames; the lossy codecs too must report this exact length, without
  // padding.
  EXPECT_EQ(info.frames, 52923);
  std::vector<float> back(samples.size());
  EXPECT_EQ(sf_readf_float(file, back.data(), info.frames), info.frames);
  sf_close(file);
  // Zero marks a lossy case, whose samples are not compared.
  if (c.exactTo > 0) {
    double worst = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
      worst = std::max(worst, std::abs(double(back[i]) - samples[i]));
    EXPECT_LE(worst, c.exactTo);
  }
}

// The tolerance is one step of the sample size, 1/32768 for 16 bits and 1/8388608 for 24. Vorbis
// and Opus share the Ogg container, so only the encoding tells them apart. "b.WAV" covers an
// upper-case ending.
INSTANTIATE_TEST_SUITE_P(
    Formats, EachFormat,
    testing::Values(Case{"a.wav", 16, SF_FORMAT_WAV, SF_FORMAT_PCM_16, 1.0 / 32768},
                    Case{"b.WAV", 24, SF_FORMAT_WAV, SF_FORMAT_PCM_24, 1.0 / 8388608},
                    Case{"c.flac", 24, SF_FORMAT_FLAC, SF_FORMAT_PCM_24, 1.0 / 8388608},
                    Case{"d.ogg", 16, SF_FORMAT_OGG, SF_FORMAT_VORBIS, 0},
                    Case{"e.opus", 24, SF_FORMAT_OGG, SF_FORMAT_OPUS, 0}));

// Case is ignored and only the last ending of the file name counts: a folder called "x.wav" does
// not help, and ".wav" alone is a name without an ending.
TEST(SoundFile, KnowsAFormatByItsExtensionOnly) {
  EXPECT_EQ(sound_format_for("/x/take.Flac")->container, SF_FORMAT_FLAC);
  EXPECT_EQ(sound_format_for("take.opus")->encoding, SF_FORMAT_OPUS);
  for (const char* name : {"take", "take.mp3", "/x/wav", ".wav", "/x.wav/take", "take.wav.txt"})
    EXPECT_EQ(sound_format_for(name), std::nullopt) << name;
}

// Opening fails for a missing folder, an unknown ending and a sample size of 20 bits.
TEST(SoundFile, LeavesNoFileWhenItCannotStartOrIsCancelled) {
  TemporaryFolder folder;
  EXPECT_FALSE(SoundFileWriter::open(folder.file("missing/a.wav"), 16));
  EXPECT_FALSE(SoundFileWriter::open(folder.file("a.mp3"), 16));
  EXPECT_FALSE(SoundFileWriter::open(folder.file("a.wav"), 20));
  {
    auto writer = SoundFileWriter::open(folder.file("cancelled.wav"), 16);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer.value().write(tone(4800)));
    EXPECT_EQ(folder.names().size(), 1u);  // the temporary file, hidden
    writer.value().abandon();
  }
  {
    // Dropped without a word, as when the page goes away part-way.
    auto writer = SoundFileWriter::open(folder.file("dropped.flac"), 24);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer.value().write(tone(4800)));
  }
  // Checked after both blocks have closed, since the dropped writer cleans up only when it is
  // destroyed.
  EXPECT_TRUE(folder.names().empty());
}

TEST(SoundFile, AFailedFinishLeavesNoFileAndAnOldFileAsItWas) {
  TemporaryFolder folder;
  // A folder of the chosen name: the rename over it fails.
  fs::create_directory(folder.file("taken.wav"));
  auto writer = SoundFileWriter::open(folder.file("taken.wav"), 16);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer.value().write(tone(480)));
  // The failed finish must also remove the temporary file, so the folder lists just the directory
  // that was there before.
  EXPECT_FALSE(writer.value().finish());
  EXPECT_EQ(folder.names(), std::vector<std::string>{"taken.wav"});
  EXPECT_TRUE(fs::is_directory(folder.file("taken.wav")));
  // A failed finish ends the writer, and later pieces are refused.
  EXPECT_FALSE(writer.value().write(tone(480)));
}

TEST(SoundFile, TakesThePagesPiecesAsBase64OfWholeFloats) {
  // 1.0f and -0.5f, little-endian: 00 00 80 3f, 00 00 00 bf.
  EXPECT_EQ(decode_samples("AACAPwAAAL8="), (std::vector<float>{1.0f, -0.5f}));
  EXPECT_EQ(decode_samples(""), std::vector<float>{});
  // In turn: padding left out, 6 bytes that are no whole number of floats, padding inside a group,
  // padding before the end, and a character outside the alphabet.
  for (const char* bad : {"AACAPw", "AACAPwAA", "AAC=PwAA", "AACAPw==AAAA", "AAC*"})
    EXPECT_EQ(decode_samples(bad), std::nullopt) << bad;
}

// Three floats are one and a half stereo frames; accepting them would shift left and right in
// every later piece.
TEST(SoundFile, RefusesHalfAFrame) {
  TemporaryFolder folder;
  auto writer = SoundFileWriter::open(folder.file("a.wav"), 16);
  ASSERT_TRUE(writer);
  const std::vector<float> odd(3, 0.f);
  EXPECT_FALSE(writer.value().write(odd));
}

}  // namespace
}  // namespace zendula
