// The delete zone, shown at the bottom of the stage while a ball is held:
// a rounded box with the "Delete" label, turning red while a held ball is
// over it.
import type { StageLayout } from '../types';
import { text } from '../../texts/i18n';
import { roundedRectPath } from './shapes';

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const ZONE_MAX_WIDTH = 240;
const ZONE_WIDTH_SHARE = 0.6; // of the stage width, on stages narrower than 400 px
const ZONE_CORNER = 16;
// The box sits above the dock, which takes the bottom 64 px of the stage.
const ZONE_DOCK_CLEARANCE = 64;
const LABEL_FONT = '600 14px ui-sans-serif, system-ui, sans-serif';

const ZONE_LOOKS = Object.freeze({
  idle: Object.freeze({
    fill: 'rgba(120, 132, 156, 0.12)',
    stroke: 'rgba(120, 132, 156, 0.4)',
    lineWidth: 1,
    label: '#8a93a6',
  }),
  hot: Object.freeze({
    fill: 'rgba(239, 91, 91, 0.3)',
    stroke: 'rgba(239, 91, 91, 0.95)',
    lineWidth: 2,
    label: '#ffd0d0',
  }),
});

/** The delete zone's box in stage pixels, written into `out`. */
export function deleteZoneRect(
  layout: StageLayout,
  out: Rect = { x: 0, y: 0, width: 0, height: 0 },
): Rect {
  const width = Math.min(ZONE_MAX_WIDTH, ZONE_WIDTH_SHARE * layout.width);
  out.x = (layout.width - width) / 2;
  out.y = layout.height - ZONE_DOCK_CLEARANCE - layout.deleteMargin + 6;
  out.width = width;
  out.height = layout.deleteMargin - 12;
  return out;
}

/** Draws the zone; `scratch` receives its box. A stage too small for a box draws nothing. */
export function drawDeleteZone(
  ctx: CanvasRenderingContext2D,
  layout: StageLayout,
  hot: boolean,
  scratch: Rect,
): void {
  const zone = deleteZoneRect(layout, scratch);
  if (!(zone.width > 0 && zone.height > 0)) return;
  const look = hot ? ZONE_LOOKS.hot : ZONE_LOOKS.idle;
  roundedRectPath(ctx, zone.x, zone.y, zone.width, zone.height, ZONE_CORNER);
  ctx.fillStyle = look.fill;
  ctx.fill();
  ctx.strokeStyle = look.stroke;
  ctx.lineWidth = look.lineWidth;
  ctx.stroke();
  ctx.font = LABEL_FONT;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = look.label;
  ctx.fillText(text('trash'), zone.x + zone.width / 2, zone.y + zone.height / 2);
}
