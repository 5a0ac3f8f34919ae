#!/usr/bin/env bash
# Makes the eight instrument recordings in web/samples/ from freely licensed
# sources that Debian 12 ships, so that anyone can rebuild them bit for bit:
#
#   tools/make-samples.sh          rebuild all eight and print their report
#
# The WAV files are committed, so the application build never runs this.
#
# Sources and licences
# --------------------
# Seven recordings are single strikes rendered from the Fluid (R3) General MIDI
# SoundFont, FluidR3_GM.sf2 (Debian package fluid-soundfont-gm):
#   Copyright (c) 2000-2002, 2008 Frank Wen, with Toby Smithe (2008); released
#   under the MIT licence (see /usr/share/doc/fluid-soundfont-gm/copyright).
# The presets (bank:program, or the General MIDI drum kit 128:0 on channel 10),
# the sample the font plays for the key, and the note:
#   woodblock.wav  0:115 Woodblock, sample "High Woodblock", key 60 (the
#                  sample's own speed)
#   bell.wav       0:9 Glockenspiel, sample "Glocken C8", key 84 (C6, the
#                  sample's own speed), velocity 64 (the font's soft-mallet
#                  layer), then a 2.5 kHz low-pass: a mellow struck bell whose
#                  fundamental stays its loudest partial from the strike on
#   triangle.wav   128:0 Standard kit, key 81 Open Triangle
#   deep-bell.wav  8:14 Church Bell (layers of the font's "Tubular Bells C7"
#                  sample, some an octave down), key 41 (F2), its delayed
#                  echo layer moved to the strike (see below), mixed to mono
#   marimba.wav    0:12 Marimba, sample "Marimba C 4", key 48 (C3, the
#                  sample's own speed), kept as 32-bit float
#   cowbell.wav    128:0 Standard kit, key 56 Cowbell
#   timpani.wav    0:47 Timpani, sample "Timpani 3", key 48 (C3)
# The gong is a stand-in, because no sound font in Debian has a gong or a
# tam-tam: gong.wav mixes
#   - the ringing body of a large pitched gong with its hum at 99 Hz,
#     synthesised by tools/samples/gong-body.mjs (eight inharmonic modes, each
#     split in two for a slow beat, upper modes swelling after the stroke), and
#   - the crash of the metal: the Fluid (R3) China cymbal (128:0 key 52)
#     played at 0.3 times its speed, which lowers it by about 21 semitones
#     and stretches its ring into the wash of a big gong.
# The rendering uses FluidSynth with reverb and chorus off, so each file is
# the dry instrument. Every file carries a LIST/INFO chunk with its source
# and licence.
#
# Processing
# ----------
# Each strike is cut to start at its attack (tools/samples/onset.mjs finds
# the first frame above -30 dB of the peak; the cut keeps 4 frames before it
# and fades them in over 8 frames, so the cut makes no click), given a
# half-sine fade to silence at its end, normalised to -1 dBFS peak and
# written at 44,100 frames a second. Nothing is random: sox runs without
# dither (-D), FluidSynth renders offline to float, and the gong body is
# computed from fixed values, so every run writes the same bytes.
#
# Root pitches
# ------------
# tools/samples/report.mjs checks every file's format and measures the root
# pitch the audio engine needs (the frequency heard at the recording's own
# speed) from the audio itself, and prints both. It measured:
#   woodblock.wav   745.68 Hz  the loudest resonance of the block
#   bell.wav       1049.08 Hz  the fundamental, also the loudest partial
#   triangle.wav   1206.08 Hz  the lowest strong partial of the rod
#   deep-bell.wav    87.82 Hz  half the loudest partial (175.63 Hz), which
#                              lies an octave above the strike note
#   marimba.wav     130.79 Hz  the fundamental
#   cowbell.wav     469.78 Hz  the loudest partial
#   timpani.wav     134.52 Hz  the principal mode of the head
#   gong.wav         99.06 Hz  the hum, the loudest partial
set -euo pipefail

cd "$(dirname "$0")/.."
OUT=web/samples
TOOLS=tools/samples
FONT=/usr/share/sounds/sf2/FluidR3_GM.sf2

# Install what the script needs when it is missing (Debian 12).
need=()
command -v fluidsynth >/dev/null || need+=(fluidsynth)
command -v sox >/dev/null || need+=(sox)
command -v node >/dev/null || need+=(nodejs)
[[ -f $FONT ]] || need+=(fluid-soundfont-gm)
if ((${#need[@]})); then
  SUDO=
  [[ $(id -u) -eq 0 ]] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

FLUID_COPYRIGHT='Fluid (R3) SoundFont (c) 2000-2002, 2008 Frank Wen, 2008 Toby Smithe; MIT licence'
FLUID_SOURCE='Frank Wen, Fluid (R3) General MIDI SoundFont'

# render NAME BANK PROGRAM CHANNEL KEY VELOCITY SECONDS [CC=VALUE,...]
# One note held for SECONDS, rendered dry to 32-bit float at 44.1 kHz; the
# optional controller changes are sent just before the note.
render() {
  local name=$1 bank=$2 program=$3 channel=$4 key=$5 velocity=$6 seconds=$7 controls=${8:-}
  node "$TOOLS/midi-note.mjs" "$WORK/$name.mid" "$bank" "$program" "$channel" "$key" "$velocity" "$seconds" "$seconds" "$controls"
  fluidsynth -ni -q -R 0 -C 0 -g 0.5 -r 44100 -O float -T wav -F "$WORK/$name.render.wav" "$FONT" "$WORK/$name.mid" >/dev/null
}

# finish NAME CHANNELS ENCODING SECONDS FADE_SECONDS TITLE COMMENT [SOX_EFFECT...]
# Shapes the rendered strike into web/samples/NAME.wav. ENCODING is "pcm16"
# or "float32"; the optional effects are applied before the cut.
finish() {
  local name=$1 channels=$2 encoding=$3 seconds=$4 fade=$5 title=$6 comment=$7
  shift 7
  local source=$WORK/$name.render.wav
  if (($#)); then
    sox -V1 -D "$source" -e floating-point -b 32 "$WORK/$name.pre.wav" "$@"
    source=$WORK/$name.pre.wav
  fi
  local start frames fades
  start=$(node "$TOOLS/onset.mjs" "$source" -30 4)
  frames=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 44100 + 0.5 }')
  fades=$(awk -v s="$fade" 'BEGIN { printf "%d", s * 44100 + 0.5 }')
  local format=(-e signed-integer -b 16)
  [[ $encoding == float32 ]] && format=(-e floating-point -b 32)
  sox -V1 -D "$source" -r 44100 -c "$channels" "${format[@]}" "$WORK/$name.out.wav" \
    trim "${start}s" "${frames}s" channels "$channels" fade h 8s "${frames}s" "${fades}s" gain -n -1
  node "$TOOLS/pack.mjs" "$WORK/$name.out.wav" "$OUT/$name.wav" "$title" \
    "${SOURCE_OVERRIDE:-$FLUID_SOURCE}" "${COPYRIGHT_OVERRIDE:-$FLUID_COPYRIGHT}" "$comment"
}

render woodblock 0 115 0 60 100 1
finish woodblock 2 pcm16 0.2 0.06 'Woodblock' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 0:115 Woodblock, key 60'

render bell 0 9 0 84 64 4
finish bell 2 pcm16 2.6 1.0 'Bell (glockenspiel, C6)' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 0:9 Glockenspiel, key 84, velocity 64, low-passed at 2.5 kHz' \
  lowpass 2500

render triangle 128 0 9 81 100 2
finish triangle 2 pcm16 0.85 0.35 'Triangle' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), drum kit 128:0, key 81 Open Triangle'

# The Church Bell preset strikes the bell a second time: one of its layers
# waits 0.95 s (delayVolEnv) before it sounds. A SoundFont 2.01 NRPN
# (parameter 120/33, delayVolEnv, data 2192 = -6000 steps of 2 timecents)
# takes 12000 timecents off every layer's delay, so all layers sound together
# in one strike, as a metronome beat must.
render deep-bell 8 14 0 41 100 5 99=120,98=33,6=17,38=16
finish deep-bell 1 pcm16 4.0 1.4 'Deep bell (church bell, F2)' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 8:14 Church Bell, key 41, mixed to mono'

render marimba 0 12 0 48 100 2
finish marimba 2 float32 1.5 0.45 'Marimba (C3)' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 0:12 Marimba, key 48'

render cowbell 128 0 9 56 100 1
finish cowbell 2 pcm16 0.08 0.03 'Cowbell' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), drum kit 128:0, key 56 Cowbell'

render timpani 0 47 0 48 100 3
finish timpani 2 pcm16 2.6 0.8 'Timpani' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 0:47 Timpani, key 48'

# The gong: the synthesised body and the slowed cymbal, mixed, then shaped
# like the others. "speed 0.3" slows the cymbal and lowers its pitch together,
# as a tape played slower would; "rate" resamples the result to 44.1 kHz.
node "$TOOLS/gong-body.mjs" "$WORK/gong-body.wav" 99 5
render china 128 0 9 52 100 8
sox -V1 -D "$WORK/china.render.wav" -e floating-point -b 32 "$WORK/china-slow.wav" speed 0.3 rate -v 44100 trim 0 5
sox -V1 -D -m -v 1 "$WORK/gong-body.wav" -v 1.6 "$WORK/china-slow.wav" -e floating-point -b 32 "$WORK/gong.render.wav"
SOURCE_OVERRIDE='Zendula tools/samples/gong-body.mjs; Frank Wen, Fluid (R3) General MIDI SoundFont' \
  COPYRIGHT_OVERRIDE='Gong body synthesised for Zendula; China cymbal from the Fluid (R3) SoundFont (c) 2000-2002, 2008 Frank Wen, MIT licence' \
  finish gong 2 pcm16 4.25 1.5 'Gong (stand-in, hum at 99 Hz)' \
  'Stand-in: synthesised gong body (tools/samples/gong-body.mjs, hum 99 Hz) mixed with the FluidR3_GM.sf2 China cymbal (drum kit 128:0, key 52) at 0.3 speed'

node "$TOOLS/report.mjs" "$OUT"
