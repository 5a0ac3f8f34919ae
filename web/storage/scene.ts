// The stored scene: one record per ball, independent of the window size.
import { clamp, isFiniteNumber, isRecord, wholeAtLeastZero } from './values';

/**
 * One ball of a stored scene (also inside a saved scheme). The fields are
 * written in this order; the optional ones only when they differ from what
 * a new ball would get. `bpm` and `seq` are always written for a ball on the
 * stage, but a record read back without a valid one lacks it, and a starter
 * set builds its records without `seq`.
 */
export interface SceneBall {
  /** Pivot position as a fraction of the stage width, 0..1. */
  x: number;
  /** Thread length as a fraction of the stage height, 0.02..0.9. */
  length: number;
  /** Material index, whole and at least 0 (the stage clamps the top). */
  material: number;
  /** Fixed tone index; absent: the tone follows the thread ("Auto"). */
  note?: number;
  /** Entry offset as a fraction of one beat, 0..0.99; absent: 0. */
  offset?: number;
  /** Chord index; absent: 0, a single note (it is written only when not 0). */
  voicing?: number;
  /** Tempo in BPM, 1..300, not rounded. */
  bpm?: number;
  /** Home angle in radians, −π/2..π/2; absent: 0. */
  angle?: number;
  /** Sequence number of the ball. */
  seq?: number;
  /** True when the ball was sounding; stored only then. */
  playing?: boolean;
}

const HALF_TURN = Math.PI / 2;

/**
 * A valid ball record from one parsed JSON element, or null when the element
 * is not an object or lacks a finite `x` or `length`. Every other field is
 * clamped into range or, when it is not a finite number, left out.
 */
export function sanitizeSceneBall(value: unknown): SceneBall | null {
  if (!isRecord(value)) return null;
  const { x, length, material, note, offset, voicing, bpm, angle, seq, playing } = value;
  if (!isFiniteNumber(x) || !isFiniteNumber(length)) return null;
  const ball: SceneBall = {
    x: clamp(x, 0, 1),
    length: clamp(length, 0.02, 0.9),
    material: isFiniteNumber(material) ? wholeAtLeastZero(material) : 0,
  };
  if (isFiniteNumber(note)) ball.note = wholeAtLeastZero(note);
  if (isFiniteNumber(offset)) ball.offset = clamp(offset, 0, 0.99);
  if (isFiniteNumber(voicing)) ball.voicing = wholeAtLeastZero(voicing);
  if (isFiniteNumber(bpm)) ball.bpm = clamp(bpm, 1, 300);
  if (isFiniteNumber(angle)) ball.angle = clamp(angle, -HALF_TURN, HALF_TURN);
  // Sequence numbers start at 1: a value that rounds to 0 is none, which also
  // keeps a record unchanged when it is written back and read again.
  if (isFiniteNumber(seq) && Math.round(seq) >= 1) ball.seq = Math.round(seq);
  if (playing === true) ball.playing = true;
  return ball;
}

/**
 * The valid ball records of a parsed JSON value, in order; a malformed
 * element is skipped without its neighbours. Not an array gives none.
 */
export function sanitizeSceneBalls(value: unknown): SceneBall[] {
  if (!Array.isArray(value)) return [];
  const balls: SceneBall[] = [];
  for (const element of value) {
    const ball = sanitizeSceneBall(element);
    if (ball) balls.push(ball);
  }
  return balls;
}

/**
 * A fresh copy of a record in its stored form: fields in their fixed order,
 * optional ones only when they differ from a new ball's.
 */
export function storedSceneBall(ball: SceneBall): SceneBall {
  const out: SceneBall = { x: ball.x, length: ball.length, material: ball.material };
  if (typeof ball.note === 'number') out.note = ball.note;
  if (typeof ball.offset === 'number' && ball.offset !== 0) out.offset = ball.offset;
  if (typeof ball.voicing === 'number' && ball.voicing !== 0) out.voicing = ball.voicing;
  if (typeof ball.bpm === 'number') out.bpm = ball.bpm;
  if (typeof ball.angle === 'number' && ball.angle !== 0) out.angle = ball.angle;
  if (typeof ball.seq === 'number') out.seq = ball.seq;
  if (ball.playing === true) out.playing = true;
  return out;
}
