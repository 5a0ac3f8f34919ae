// The tone and tempo scales: thread length ↔ tone index ↔ frequency, and
// tempo ↔ thread length, classic metronome scale and tempo name. Pure
// arithmetic, called every frame for every ball, so nothing here allocates.

/** Number of tones; tone 0 is the lowest (longest thread), 25 the highest. */
export const TONE_COUNT = 26;

const TOP_TONE = TONE_COUNT - 1;

/** Major pentatonic C D E G A from C2 to C7, in Hz, indexed by tone. */
export const TONE_FREQUENCIES: readonly number[] = Object.freeze([
  65.41, 73.42, 82.41, 98, 110, 130.81, 146.83, 164.81, 196, 220, 261.63, 293.66, 329.63, 392, 440,
  523.25, 587.33, 659.25, 783.99, 880, 1046.5, 1174.66, 1318.51, 1567.98, 1760, 2093,
]);

/** The classic (Maelzel) metronome scale, ascending. */
export const MAELZEL_TEMPOS: readonly number[] = Object.freeze([
  40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 63, 66, 69, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108,
  112, 116, 120, 126, 132, 138, 144, 152, 160, 168, 176, 184, 192, 200, 208,
]);

/**
 * Tempo names: a tempo takes the first name whose bound it is below; tempos
 * at or above the last bound are "Prestissimo". The same in every language.
 */
export const TEMPO_NAMES: readonly { readonly below: number; readonly name: string }[] =
  Object.freeze([
    { below: 20, name: 'Larghissimo' },
    { below: 40, name: 'Grave' },
    { below: 60, name: 'Largo' },
    { below: 66, name: 'Larghetto' },
    { below: 76, name: 'Adagio' },
    { below: 108, name: 'Andante' },
    { below: 120, name: 'Moderato' },
    { below: 156, name: 'Allegretto' },
    { below: 172, name: 'Allegro' },
    { below: 176, name: 'Vivace' },
    { below: 200, name: 'Presto' },
  ]);

const FASTEST_NAME = 'Prestissimo';

// The range of tempos that lengthFromTempo spreads over the thread lengths.
const LENGTH_TEMPO_MIN = 10;
const LENGTH_TEMPO_MAX = 300;

const TEMPO_MIN = 1;
const TEMPO_MAX = 300;

// A value that is not a number takes the lower bound, so that a NaN never
// leaks out of a function that promises a value in range.
function clamp(value: number, lo: number, hi: number): number {
  if (!(value >= lo)) return lo;
  return value > hi ? hi : value;
}

// Math.round rounds halves upward (2.5 → 3), as every rounding here must.
function toneIndexOf(index: number): number {
  return clamp(Math.round(index), 0, TOP_TONE);
}

// The length mappings need a real span of lengths. A layout whose longest
// thread is not longer than its shortest (also when either is NaN) has
// room for one length only; infinite or negative bounds would turn the
// power laws into NaN, so they count as degenerate too.
function hasSpan(minLength: number, maxLength: number): boolean {
  return minLength >= 0 && maxLength > minLength && maxLength < Infinity;
}

/**
 * Tone index of a thread length: the 26 tones are equally spaced in
 * length^1.5 from maxLength (tone 0) to minLength (tone 25). A degenerate
 * layout, and a length that is not a number, give the top tone 25.
 */
export function toneIndexFromLength(length: number, minLength: number, maxLength: number): number {
  if (!hasSpan(minLength, maxLength)) return TOP_TONE;
  const l = clamp(length, minLength, maxLength);
  const top = maxLength ** 1.5;
  const u = (top - l ** 1.5) / (top - minLength ** 1.5);
  return toneIndexOf(u * TOP_TONE);
}

/**
 * Thread length of a tone index (rounded and clamped to 0..25; NaN acts as
 * 0), at the centre of that tone's band in length^1.5, so that
 * toneIndexFromLength maps it back to the same tone.
 */
export function lengthFromToneIndex(index: number, minLength: number, maxLength: number): number {
  const k = toneIndexOf(index);
  if (!hasSpan(minLength, maxLength)) return maxLength;
  const top = maxLength ** 1.5;
  return (top - (k / TOP_TONE) * (top - minLength ** 1.5)) ** (2 / 3);
}

/** Frequency of the tone that a thread length gives. */
export function frequencyFromLength(length: number, minLength: number, maxLength: number): number {
  return TONE_FREQUENCIES[toneIndexFromLength(length, minLength, maxLength)]!;
}

/** Frequency of a tone index, rounded and clamped to 0..25 (NaN acts as 0). */
export function toneFrequency(index: number): number {
  return TONE_FREQUENCIES[toneIndexOf(index)]!;
}

/**
 * Thread length for a tempo, used to lay out starter-set balls without a
 * fixed tone: √length falls linearly from maxLength at 10 BPM (and below)
 * to minLength at 300 BPM (and above). A tempo that is not a number acts
 * as 10 BPM.
 */
export function lengthFromTempo(bpm: number, minLength: number, maxLength: number): number {
  if (!hasSpan(minLength, maxLength)) return maxLength;
  const r =
    (clamp(bpm, LENGTH_TEMPO_MIN, LENGTH_TEMPO_MAX) - LENGTH_TEMPO_MIN) /
    (LENGTH_TEMPO_MAX - LENGTH_TEMPO_MIN);
  const s = Math.sqrt(maxLength) - r * (Math.sqrt(maxLength) - Math.sqrt(minLength));
  return s * s;
}

/**
 * Snaps a tempo to the nearest entry of the classic scale; halfway between
 * two entries the lower one wins. Tempos outside the scale (at or beyond
 * 40 and 208) are only clamped to 1..300, neither rounded nor snapped, and
 * a tempo that is not a number gives 1.
 */
export function snapTempo(bpm: number): number {
  const first = MAELZEL_TEMPOS[0]!;
  const last = MAELZEL_TEMPOS[MAELZEL_TEMPOS.length - 1]!;
  if (!(bpm > first && bpm < last)) return clamp(bpm, TEMPO_MIN, TEMPO_MAX);
  let best = first;
  for (const entry of MAELZEL_TEMPOS) {
    if (Math.abs(entry - bpm) < Math.abs(best - bpm)) best = entry;
  }
  return best;
}

// The pull angle of a tempo, as the core's tempo curve has it: 1 BPM
// straight down rising with the square of the angle to 300 BPM at 60°.
const TOP_ANGLE = Math.PI / 3;

/** The angle magnitude (radians, 0..60°) a ball swings at for a tempo. */
export function angleForTempo(bpm: number): number {
  const t = clamp(bpm, TEMPO_MIN, TEMPO_MAX);
  return TOP_ANGLE * Math.sqrt((t - TEMPO_MIN) / (TEMPO_MAX - TEMPO_MIN));
}

/**
 * A tempo as it is shown: a whole number, or with one decimal when it has a
 * fraction (a tempo stored by an older version), so that the number shown
 * is the tempo played.
 */
export function shownTempo(bpm: number): string {
  const whole = Math.round(bpm);
  if (Math.abs(bpm - whole) < 0.05) return String(whole);
  return bpm.toFixed(1);
}

/** The classic name of a tempo ("Larghissimo" .. "Prestissimo"). */
export function tempoName(bpm: number): string {
  for (const row of TEMPO_NAMES) {
    if (bpm < row.below) return row.name;
  }
  return FASTEST_NAME;
}
