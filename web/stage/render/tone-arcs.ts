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
const LABEL_ANGLE = 0.36 * Math.PI;
const LABEL_COS = Math.cos(LABEL_ANGLE);
const LABEL_SIN = Math.sin(LABEL_ANGLE);
const LABEL_MIN_Y = 12;
const LABEL_RIGHT_MARGIN = 30;

/**
 * Where the note label of an arc of radius `length` goes, written into
 * `out`; false when it is left out because it would sit above y = 12 or
 * right of the stage width − 30.
 */
export function noteLabelPosition(
  pivotX: number,
  pivotY: number,
  length: number,
  stageWidth: number,
  out: Point,
): boolean {
  out.x = pivotX + LABEL_COS * length;
  out.y = pivotY + LABEL_SIN * length;
  return !(out.y < LABEL_MIN_Y || out.x > stageWidth - LABEL_RIGHT_MARGIN);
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
 * thinStrokes, `scratch` for the label.
 */
export function drawToneArcs(
  ctx: CanvasRenderingContext2D,
  ball: RenderBall,
  lengths: Float64Array,
  minLength: number,
  maxLength: number,
  stageWidth: number,
  thin: ThinStrokes,
  scratch: Point,
): void {
  // An Auto ball's arc is at the centre of its tone's band, not at its thread.
  const own = lengthFromToneIndex(ball.toneIndex, minLength, maxLength);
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
  if (noteLabelPosition(px, py, own, stageWidth, scratch)) {
    ctx.font = LABEL_FONT;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillStyle = ball.showTones ? LABEL_COLOR_SHOWN : LABEL_COLOR_QUIET;
    ctx.fillText(ball.note, scratch.x, scratch.y);
  }
}
