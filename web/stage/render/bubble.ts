// The tempo bubble beside a ball: "♩ 120" and, below, the instrument and
// note. It opens to the right of the ball, or to the left where the right
// has no room, and always stays on the stage.
import { shownTempo } from '../scales';
import type { Point } from '../types';
import { STAGE_COLORS } from './palette';
import { roundedRectPath } from './shapes';

export const BUBBLE_WIDTH = 168;
export const BUBBLE_HEIGHT = 72;
const BUBBLE_CORNER = 16;
const BUBBLE_GAP = 14; // between the ball's edge and the bubble
const STAGE_INSET = 8; // the least distance from the stage's edges
const BUBBLE_FILL = 'rgba(18, 22, 30, 0.92)';
const BUBBLE_STROKE = 'rgba(90, 100, 120, 0.5)';
const TEMPO_FONT = '600 26px ui-sans-serif, system-ui, sans-serif';
const DETAIL_FONT = '500 11px ui-sans-serif, system-ui, sans-serif';
const CROTCHET = '\u2669';
const DETAIL_SEPARATOR = ' \u00b7 ';

// Keeps the low bound when the range is empty: on a stage too narrow or too
// short for the bubble, its left or top edge stays 8 px inside.
function clampLow(value: number, lo: number, hi: number): number {
  return Math.max(lo, Math.min(value, hi));
}

/** Top-left corner of the bubble of a ball at (x, y), written into `out`. */
export function bubbleBox(
  x: number,
  y: number,
  radius: number,
  stageWidth: number,
  stageHeight: number,
  out: Point = { x: 0, y: 0 },
): Point {
  let left = x + radius + BUBBLE_GAP;
  if (left + BUBBLE_WIDTH > stageWidth - STAGE_INSET) left = x - radius - BUBBLE_GAP - BUBBLE_WIDTH;
  out.x = clampLow(left, STAGE_INSET, stageWidth - BUBBLE_WIDTH - STAGE_INSET);
  out.y = clampLow(y - BUBBLE_HEIGHT / 2, STAGE_INSET, stageHeight - BUBBLE_HEIGHT - STAGE_INSET);
  return out;
}

/** The second line of a ball's bubble: its instrument and note. */
export function bubbleDetail(materialName: string, note: string): string {
  return materialName + DETAIL_SEPARATOR + note;
}

/** Draws a bubble with its top-left corner at (left, top). */
export function drawBubbleAt(
  ctx: CanvasRenderingContext2D,
  left: number,
  top: number,
  bpm: number,
  detail: string,
): void {
  roundedRectPath(ctx, left, top, BUBBLE_WIDTH, BUBBLE_HEIGHT, BUBBLE_CORNER);
  ctx.fillStyle = BUBBLE_FILL;
  ctx.fill();
  ctx.strokeStyle = BUBBLE_STROKE;
  ctx.lineWidth = 1;
  ctx.stroke();

  ctx.textAlign = 'left';
  ctx.textBaseline = 'middle';
  ctx.font = TEMPO_FONT;
  ctx.fillStyle = STAGE_COLORS.bubbleTempo;
  ctx.fillText(CROTCHET, left + 16, top + 26);
  ctx.fillText(shownTempo(bpm), left + 42, top + 26);
  ctx.font = DETAIL_FONT;
  ctx.fillStyle = STAGE_COLORS.bubbleDetail;
  ctx.fillText(detail, left + 16, top + 52);
}
