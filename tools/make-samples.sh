#!/usr/bin/env bash
# Makes the recordings of the eight recorded instruments in web/samples/
# from freely licensed sources that Debian 12 ships, so that anyone can
# rebuild them bit for bit, measures their roots and writes the table the
# audio engine plays them by (web/audio/recordings/sample-zones.ts):
#
#   tools/make-samples.sh          rebuild all of them and print their report
#
# The WAV files and the table are committed, so the application build never
# runs this.
#
# Key zones
# ---------
# A recording replayed far from its own pitch stops sounding like the
# instrument and, past the sample voice's rate clamp, stops reaching the
# note at all. So every instrument has five recordings, one per zone, tuned
# an octave apart to F#2, F#3, F#4, F#5 and F#6 (ZONE_TARGETS in
# tools/samples/roots.mjs): the engine plays a note from the zone whose
# root is nearest, which for every tone from C2 to C7 is at most half an
# octave away. The files are NAME-1.wav (lowest) to NAME-5.wav.
#
# Sources and licences
# --------------------
# The recordings are single strikes rendered from the Fluid (R3) General MIDI
# SoundFont, FluidR3_GM.sf2 (Debian package fluid-soundfont-gm):
#   Copyright (c) 2000-2002, 2008 Frank Wen, with Toby Smithe (2008); released
#   under the MIT licence (see /usr/share/doc/fluid-soundfont-gm/copyright).
# The presets (bank:program, or the General MIDI drum kit 128:0 on channel
# 10), and how each zone is made:
#   woodblock  0:115 Woodblock, the key nearest the zone (key 60 sounds its
#              resonance at about 746 Hz)
#   bell       0:9 Glockenspiel, the key nearest the zone (key 84 is C6),
#              velocity 64 (the font's soft-mallet layer), then a low-pass
#              at 2.4 times the zone's root: a mellow struck bell whose
#              fundamental stays its loudest partial from the strike on
#   triangle   128:0 Standard kit, key 81 Open Triangle, played faster or
#              slower onto each zone (a drum key has one pitch)
#   deep-bell  8:14 Church Bell (layers of the font's "Tubular Bells C7"
#              sample, some an octave down), the key nearest the zone, its
#              delayed echo layer moved to the strike (see below)
#   marimba    0:12 Marimba, the key nearest the zone (the font's own
#              marimba samples across the keyboard)
#   cowbell    128:0 Standard kit, key 56 Cowbell, played faster or slower
#              onto each zone
#   timpani    0:47 Timpani, the key nearest the zone
# The gong is a stand-in, because no sound font in Debian has a gong or a
# tam-tam: each zone mixes
#   - the ringing body of a large pitched gong with its hum at the zone's
#     root, synthesised by tools/samples/gong-body.mjs (eight inharmonic
#     modes, each split in two for a slow beat, upper modes swelling after
#     the stroke), and
#   - the crash of the metal: the Fluid (R3) China cymbal (128:0 key 52)
#     played at 0.3 times its speed for the 99 Hz hum (about 21 semitones
#     lower, its ring stretched into the wash of a big gong), and faster or
#     slower with the hum for the other zones.
# The rendering uses FluidSynth with reverb and chorus off, so each file is
# the dry instrument. Every file carries a LIST/INFO chunk with its source
# and licence.
#
# Processing
# ----------
# A rendered strike rarely sounds exactly at its key (a woodblock's
# resonance is no note at all), so its root is measured
# (tools/samples/zone-root.mjs, with the rule report.mjs checks it by) and
# the strike is played faster or slower by target / root, which puts the
# root on the zone's target. Then it is cut to start at its attack
# (tools/samples/onset.mjs finds the first frame above -30 dB of the peak;
# the cut keeps 4 frames before it and fades them in over 8 frames, so the
# cut makes no click) and to end where it has fallen 54 dB below its peak
# (tools/samples/ring-length.mjs), at most the instrument's longest ring,
# with a half-sine fade over the last third; normalised to -1 dBFS peak and
# written as mono 16-bit PCM at 44,100 frames a second.
#
# Mono 16-bit PCM WAVE, chosen by measurement: the font's samples are mono
# and FluidSynth only pans them, so a second channel doubled the size and
# the decoded memory for no difference a beat can carry; float samples
# doubled them again below the noise of the sources. The forty files are
# 4.8 MB, 3.3 MB as the executable holds them (brotli), and the package
# stays at 3.5 MB of its 8 MB budget. Ogg Vorbis (quality 4) would be
# 0.46 MB and Opus (64 kbit/s) 0.53 MB, but the first beat of a newly
# chosen instrument waits for its recording to be decoded, and PCM WAVE
# needs only a conversion to float where a compressed file needs a codec
# (and a trim of its encoder delay) in WebKitGTK's GStreamer and in
# Chromium alike; the decoded memory, which is what a running stage holds,
# is the same for every format.
#
# Nothing is random: sox runs without dither (-D), FluidSynth renders offline
# to float, and the gong body is computed from fixed values, so every run
# writes the same bytes.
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
rm -f "$OUT"/*.wav

FLUID_COPYRIGHT='Fluid (R3) SoundFont (c) 2000-2002, 2008 Frank Wen, 2008 Toby Smithe; MIT licence'
FLUID_SOURCE='Frank Wen, Fluid (R3) General MIDI SoundFont'
mapfile -t TARGETS < <(node -e "import('./$TOOLS/roots.mjs').then((r) => console.log(r.ZONE_TARGETS.join('\n')))")

calc() { awk "BEGIN { $1 }"; }

# render NAME BANK PROGRAM CHANNEL KEY VELOCITY SECONDS [CC=VALUE,...]
# One note held for SECONDS, rendered dry to 32-bit float at 44.1 kHz; the
# optional controller changes are sent just before the note.
render() {
  local name=$1 bank=$2 program=$3 channel=$4 key=$5 velocity=$6 seconds=$7 controls=${8:-}
  node "$TOOLS/midi-note.mjs" "$WORK/$name.mid" "$bank" "$program" "$channel" "$key" "$velocity" "$seconds" "$seconds" "$controls"
  fluidsynth -ni -q -R 0 -C 0 -g 0.5 -r 44100 -O float -T wav -F "$WORK/$name.render.wav" "$FONT" "$WORK/$name.mid" >/dev/null
}

# The key of a melodic preset nearest a zone's target, from a key and the
# root measured for it.
key_for() {
  local target=$1 key=$2 root=$3
  calc "k = $key + 12 * log($target / $root) / log(2); printf \"%d\", (k < 0 ? k - 0.5 : k + 0.5)"
}

# finish SOURCE ESTIMATE INSTRUMENT ZONE MAX_SECONDS TITLE COMMENT [SOX_EFFECT...]
# Tunes the rendered strike SOURCE, whose root lies near ESTIMATE Hz, onto
# the zone's target and shapes it into web/samples/INSTRUMENT-(ZONE+1).wav;
# the optional effects are applied first.
finish() {
  local source=$1 estimate=$2 name=$3 zone=$4 most=$5 title=$6 comment=$7
  shift 7
  local target=${TARGETS[$zone]} base=$WORK/$name-$zone
  sox -V1 -D "$source" -e floating-point -b 32 "$base.pre.wav" "$@" remix -
  local root speed
  root=$(node "$TOOLS/zone-root.mjs" "$base.pre.wav" "$name" "$estimate")
  speed=$(calc "printf \"%.6f\", $target / $root")
  sox -V1 -D "$base.pre.wav" -e floating-point -b 32 "$base.tuned.wav" speed "$speed" rate -v 44100
  local start frames fades
  start=$(node "$TOOLS/onset.mjs" "$base.tuned.wav" -30 4)
  frames=$(node "$TOOLS/ring-length.mjs" "$base.tuned.wav" "$start" -54 "$most")
  fades=$(calc "printf \"%d\", $frames / 3")
  sox -V1 -D "$base.tuned.wav" -r 44100 -c 1 -e signed-integer -b 16 "$base.out.wav" \
    trim "${start}s" "${frames}s" fade h 8s "${frames}s" "${fades}s" gain -n -1
  node "$TOOLS/pack.mjs" "$base.out.wav" "$OUT/$name-$((zone + 1)).wav" "$title, zone $((zone + 1))" \
    "${SOURCE_OVERRIDE:-$FLUID_SOURCE}" "${COPYRIGHT_OVERRIDE:-$FLUID_COPYRIGHT}" "$comment, tuned to $target Hz"
}

# longest OWN_ROOT ZONE MAX_SECONDS
# The longest ring kept for a zone: MAX_SECONDS up to the instrument's own
# pitch, and MAX_SECONDS x sqrt(own root / target) above it. Smaller bells,
# gongs and bars ring shorter, and a long high ring is memory no beat needs.
longest() {
  calc "t = ${TARGETS[$2]}; printf \"%.3f\", $3 * (t > $1 ? sqrt($1 / t) : 1)"
}

# melodic NAME BANK PROGRAM KEY ROOT VELOCITY SECONDS MAX_SECONDS TITLE COMMENT [CC=VALUE,...]
# A preset whose samples cover the keyboard: each zone is played from the
# key nearest its target (KEY sounds at about ROOT Hz), so the font's own
# samples for that range are heard.
melodic() {
  local name=$1 bank=$2 program=$3 key=$4 root=$5 velocity=$6 seconds=$7 most=$8 title=$9 comment=${10} controls=${11:-}
  for zone in "${!TARGETS[@]}"; do
    local k estimate
    k=$(key_for "${TARGETS[$zone]}" "$key" "$root")
    estimate=$(calc "printf \"%.4f\", $root * 2 ^ (($k - $key) / 12)")
    render "$name-$zone" "$bank" "$program" 0 "$k" "$velocity" "$seconds" "$controls"
    finish "$WORK/$name-$zone.render.wav" "$estimate" "$name" "$zone" "$(longest "$root" "$zone" "$most")" \
      "$title" "$comment, key $k"
  done
}

# single NAME BANK PROGRAM CHANNEL KEY ROOT VELOCITY SECONDS MAX_SECONDS TITLE COMMENT [SOX_EFFECT...]
# One strike (KEY sounds at about ROOT Hz), played faster or slower onto
# every zone, as a tape would be: for a drum key, which has one pitch, and
# for presets whose other keys sound like another instrument.
single() {
  local name=$1 bank=$2 program=$3 channel=$4 key=$5 root=$6 velocity=$7 seconds=$8 most=$9 title=${10} comment=${11}
  shift 11
  render "$name" "$bank" "$program" "$channel" "$key" "$velocity" "$seconds"
  for zone in "${!TARGETS[@]}"; do
    finish "$WORK/$name.render.wav" "$root" "$name" "$zone" "$(longest "$root" "$zone" "$most")" \
      "$title" "$comment" "$@"
  done
}

single woodblock 0 115 0 60 745.68 100 1 0.3 'Woodblock' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 0:115 Woodblock, key 60'

single bell 0 9 0 84 1049.08 64 4 2.6 'Bell (glockenspiel)' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 0:9 Glockenspiel, key 84, velocity 64, low-passed at 2.5 kHz' \
  lowpass 2500

single triangle 128 0 9 81 1206.08 100 2 1.2 'Triangle' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), drum kit 128:0, key 81 Open Triangle'

# The Church Bell preset strikes the bell a second time: one of its layers
# waits 0.95 s (delayVolEnv) before it sounds. A SoundFont 2.01 NRPN
# (parameter 120/33, delayVolEnv, data 2192 = -6000 steps of 2 timecents)
# takes 12000 timecents off every layer's delay, so all layers sound together
# in one strike, as a metronome beat must.
melodic deep-bell 8 14 41 87.82 100 5 4.0 'Deep bell (church bell)' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 8:14 Church Bell' 99=120,98=33,6=17,38=16

melodic marimba 0 12 48 130.79 100 2 1.5 'Marimba' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 0:12 Marimba'

single cowbell 128 0 9 56 469.78 100 1 0.5 'Cowbell' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), drum kit 128:0, key 56 Cowbell'

melodic timpani 0 47 48 134.52 100 3 2.6 'Timpani' \
  'FluidR3_GM.sf2 (Debian fluid-soundfont-gm), preset 0:47 Timpani'

# The gong: for each zone, the synthesised body with its hum on the zone's
# target and the cymbal slowed with it, mixed, then tuned and shaped like the
# others. "speed" slows the cymbal and lowers its pitch together, as a tape
# played slower would; "rate" resamples the result to 44.1 kHz.
render china 128 0 9 52 100 8
for zone in "${!TARGETS[@]}"; do
  target=${TARGETS[$zone]}
  node "$TOOLS/gong-body.mjs" "$WORK/gong-body-$zone.wav" "$target" 5
  sox -V1 -D "$WORK/china.render.wav" -e floating-point -b 32 "$WORK/china-$zone.wav" \
    speed "$(calc "printf \"%.6f\", 0.3 * $target / 99")" rate -v 44100 trim 0 5
  sox -V1 -D -m -v 1 "$WORK/gong-body-$zone.wav" -v 1.6 "$WORK/china-$zone.wav" \
    -e floating-point -b 32 "$WORK/gong-$zone.render.wav"
  SOURCE_OVERRIDE='Zendula tools/samples/gong-body.mjs; Frank Wen, Fluid (R3) General MIDI SoundFont' \
    COPYRIGHT_OVERRIDE='Gong body synthesised for Zendula; China cymbal from the Fluid (R3) SoundFont (c) 2000-2002, 2008 Frank Wen, MIT licence' \
    finish "$WORK/gong-$zone.render.wav" "$target" gong "$zone" "$(longest 99 "$zone" 4.25)" 'Gong (stand-in)' \
    'Stand-in: synthesised gong body (tools/samples/gong-body.mjs) mixed with the FluidR3_GM.sf2 China cymbal (drum kit 128:0, key 52), slowed with the hum'
done

node "$TOOLS/report.mjs" "$OUT" web/audio/recordings/sample-zones.ts
