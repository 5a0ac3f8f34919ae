// How a key steps a ball's tempo and tone. Pure arithmetic on the scales.
import { MAELZEL_TEMPOS, snapTempo, TONE_COUNT } from './scales';

const TEMPO_MIN = 1;
const TEMPO_MAX = 300;
const BIG_STEP = 10;

function clamp(value: number, lo: number, hi: number): number {
  if (!(value >= lo)) return lo;
  return value > hi ? hi : value;
}

// The classic tempo next to bpm in a direction, strictly beyond it; bpm
// itself when the scale ends there.
function classicNeighbour(bpm: number, direction: 1 | -1): number {
  if (direction > 0) {
    for (const entry of MAELZEL_TEMPOS) if (entry > bpm) return entry;
    return bpm;
  }
  for (let i = MAELZEL_TEMPOS.length - 1; i >= 0; i--) {
    if (MAELZEL_TEMPOS[i]! < bpm) return MAELZEL_TEMPOS[i]!;
  }
  return bpm;
}

/**
 * The tempo one step up or down from bpm: ±1 BPM, or ±10 when big, kept
 * within 1..300. A fractional tempo (stored by an older version) first goes
 * to the whole number on that side, so every step lands on a whole BPM. In
 * musical mode the next or previous classic tempo instead; big there goes
 * to the classic tempo nearest to ±10 BPM, at least one step and never off
 * the scale's ends.
 */
export function stepTempo(bpm: number, direction: 1 | -1, big: boolean, musical: boolean): number {
  if (!musical) {
    const whole = direction > 0 ? Math.floor(bpm) : Math.ceil(bpm);
    return clamp(whole + direction * (big ? BIG_STEP : 1), TEMPO_MIN, TEMPO_MAX);
  }
  const next = classicNeighbour(bpm, direction);
  if (!big) return next;
  const first = MAELZEL_TEMPOS[0]!;
  const last = MAELZEL_TEMPOS[MAELZEL_TEMPOS.length - 1]!;
  const far = snapTempo(clamp(bpm + direction * BIG_STEP, first, last));
  return direction > 0 ? Math.max(far, next) : Math.min(far, next);
}

/** The tone index one step up (higher, shorter thread) or down, within 0..25. */
export function stepTone(tone: number, direction: 1 | -1): number {
  return clamp(Math.round(tone) + direction, 0, TONE_COUNT - 1);
}
