// Tone arcs: around each pivot, the lower half circle at the length of the
// ball's tone, with the note name on it; while a ball is held or shows its
// tempo, the faint fan of all the other tones' lengths too, as a guide for
// pulling to a tone.
import type { Point, RenderBall } from '../types';
import { TONE_COUNT, lengthFromToneIndex } from '../scales';

// The fan and a quiet ball's own arc: 1 px strokes of one grey.
const THIN_RGB = '138, 148, 170';
const FAN_ALPHA = 0.09;
const OWN_QUIET_ALPHA = 0.16;
const OWN_STROKE_SHOWN = 'rgba(154, 164, 184, 0.5)';
const LABEL_FONT = '500 10px ui-monospace, SFMono-Regular, Menlo, monospace';
// Opaque greys that keep 4.5:1 against the stage and against a thread
// crossing the label (#39414f), measured by the legibility test.
const LABEL_COLOR_SHOWN = '#e8ecf4';
const LABEL_COLOR_QUIET = '#a9b3c6';

// The label sits down and to the right of the pivot, on the ball's arc.
export const LABEL_ANGLE = 0.36 * Math.PI;
const LABEL_MIN_Y = 12;
const LABEL_RIGHT_MARGIN = 30;
// Where a ball at rest would cover it (a short thread hangs its ball
// across its own arc there), the label moves along the arc, up towards
// the pivot's level, then to the left of the pivot, to the first place
// clear of every resting ball.
const LABEL_ANGLES = [0.36, 0.3, 0.24, 0.18, 0.12, 0.06, 0.64, 0.7, 0.76, 0.82, 0.88, 0.94].map(
  (a) => a * Math.PI,
);
// The label's half box: 10 px monospace glyphs are 6 px wide and the
// text 10 px high, with a pixel of air around it.
const GLYPH_WIDTH = 6;
const LABEL_HALF_HEIGHT = 6;
// Room left between the label's box and a ball's edge.
const LABEL_CLEARANCE = 3;

/** A ball's disc, where it hangs at rest. */
export interface Disc {
  x: number;
  y: number;
  radius: number;
}

/**
 * Where the note label of an arc of radius `length` goes at `angle` below
 * the pivot's level, written into `out`; false when it is left out because
 * it would sit above y = 12 or right of the stage width − 30 (or left of 30).
 */
export function noteLabelPosition(
  pivotX: number,
  pivotY: number,
  length: number,
  stageWidth: number,
  out: Point,
  angle = LABEL_ANGLE,
): boolean {
  out.x = pivotX + Math.cos(angle) * length;
  out.y = pivotY + Math.sin(angle) * length;
  return !(
    out.y < LABEL_MIN_Y ||
    out.x > stageWidth - LABEL_RIGHT_MARGIN ||
    out.x < LABEL_RIGHT_MARGIN
  );
}

// Whether the label box of `note` centred at `at` keeps clear of a disc.
function clearOf(note: string, at: Point, disc: Disc): boolean {
  const halfWidth = (GLYPH_WIDTH * note.length) / 2 + 1;
  const dx = Math.max(Math.abs(disc.x - at.x) - halfWidth, 0);
  const dy = Math.max(Math.abs(disc.y - at.y) - LABEL_HALF_HEIGHT, 0);
  return Math.hypot(dx, dy) >= disc.radius + LABEL_CLEARANCE;
}

/**
 * Where the note label goes: its usual place on the arc, or the first one
 * along it clear of every disc in `balls`; written into `out`, false when
 * the usual place is off the stage. Where no place is clear it stays at
 * the usual one.
 */
export function placeNoteLabel(
  pivotX: number,
  pivotY: number,
  length: number,
  stageWidth: number,
  note: string,
  balls: readonly Disc[],
  out: Point,
): boolean {
  if (!noteLabelPosition(pivotX, pivotY, length, stageWidth, out)) return false;
  if (balls.every((disc) => clearOf(note, out, disc))) return true;
  const usual = { x: out.x, y: out.y };
  for (const angle of LABEL_ANGLES) {
    if (
      noteLabelPosition(pivotX, pivotY, length, stageWidth, out, angle) &&
      balls.every((disc) => clearOf(note, out, disc))
    )
      return true;
  }
  out.x = usual.x;
  out.y = usual.y;
  return true;
}

/** The disc of a ball where it hangs at rest: where it is if it is still, else straight below its pivot. */
export function restingDisc(ball: RenderBall, out: Disc): Disc {
  const still = ball.vx === 0 && ball.vy === 0;
  out.x = still ? ball.x : ball.pivotX;
  out.y = still ? ball.y : ball.pivotY + ball.thread;
  out.radius = ball.radius;
  return out;
}

/** The radius of a ball's own arc: an Auto ball's is at the centre of its tone's band, not at its thread. */
export function ownArc(ball: RenderBall, minLength: number, maxLength: number): number {
  return lengthFromToneIndex(ball.toneIndex, minLength, maxLength);
}

export interface ThinStrokes {
  width: number; // in stage pixels
  fan: string;
  quietOwn: string;
}

function thinStyle(alpha: number, scale: number): string {
  return `rgba(${THIN_RGB}, ${+Math.min(1, alpha * scale).toFixed(4)})`;
}

/**
 * How the 1 px arcs (the fan, and a quiet ball's own arc) are stroked on a
 * canvas drawing `scale` device pixels per stage pixel. Above one, a 1 px
 * arc would cover several device pixels, and a software rasteriser fills
 * such a stroke as an anti-aliased area, about five times the cost of a
 * one-pixel line: twelve fans took most of a frame at twice the pixel
 * density. So each arc is a line one device pixel wide carrying the same
 * ink (its alpha times the scale, capped at opaque), which looks the same
 * on a dense screen.
 */
export function thinStrokes(scale: number): ThinStrokes {
  const s = scale > 1 && Number.isFinite(scale) ? scale : 1;
  return { width: 1 / s, fan: thinStyle(FAN_ALPHA, s), quietOwn: thinStyle(OWN_QUIET_ALPHA, s) };
}

/**
 * The lengths of all tones for one layout. Every frame asks for them, but
 * they change only when the window does.
 */
export class ToneLengths {
  private minLength = NaN;
  private maxLength = NaN;
  private readonly lengths = new Float64Array(TONE_COUNT);

  of(minLength: number, maxLength: number): Float64Array {
    if (minLength !== this.minLength || maxLength !== this.maxLength) {
      this.minLength = minLength;
      this.maxLength = maxLength;
      for (let i = 0; i < TONE_COUNT; i++) {
        this.lengths[i] = lengthFromToneIndex(i, minLength, maxLength);
      }
    }
    return this.lengths;
  }
}

function lowerHalf(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  ctx.moveTo(x + r, y);
  ctx.arc(x, y, r, 0, Math.PI);
}

/**
 * Arcs and note label of one ball; `lengths` from ToneLengths, `thin` from
 * thinStrokes, `label` where placeNoteLabel put it (null: left out).
 */
export function drawToneArcs(
  ctx: CanvasRenderingContext2D,
  ball: RenderBall,
  lengths: Float64Array,
  minLength: number,
  maxLength: number,
  thin: ThinStrokes,
  label: Point | null,
): void {
  const own = ownArc(ball, minLength, maxLength);
  const px = ball.pivotX;
  const py = ball.pivotY;
  if (ball.showTones) {
    // One path for the whole fan: lines one device pixel wide are drawn
    // along their length, and one stroke saves the per-stroke set-up.
    ctx.beginPath();
    for (let i = 0; i < lengths.length; i++) {
      const r = lengths[i]!;
      if (r === own || !(r > 0)) continue;
      lowerHalf(ctx, px, py, r);
    }
    ctx.strokeStyle = thin.fan;
    ctx.lineWidth = thin.width;
    ctx.stroke();
  }
  if (own > 0) {
    ctx.beginPath();
    lowerHalf(ctx, px, py, own);
    ctx.strokeStyle = ball.showTones ? OWN_STROKE_SHOWN : thin.quietOwn;
    ctx.lineWidth = ball.showTones ? 1.5 : thin.width;
    ctx.stroke();
  }
  if (label) {
    ctx.font = LABEL_FONT;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillStyle = ball.showTones ? LABEL_COLOR_SHOWN : LABEL_COLOR_QUIET;
    ctx.fillText(ball.note, label.x, label.y);
  }
}
