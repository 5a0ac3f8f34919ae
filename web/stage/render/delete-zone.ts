// The delete zone, shown while a ball is held: the band at the bottom of
// the stage where letting go deletes the ball, across the whole width,
// with the "Delete" label; red while a held ball is in it.
import type { StageLayout } from '../types';
import { text } from '../../texts/i18n';

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

// The gesture's own rule for where a release deletes: its trash band ends
// this far above the bottom of the stage (the dock's height), is one delete
// margin high, and arms once the pointer is this share of the margin into
// it; below the band, down to the bottom edge, the pointer stays armed.
// The table of release points in pointer.test.ts holds the drawing to the
// gesture.
export const ZONE_DOCK_CLEARANCE = 64;
export const ZONE_ARM_SHARE = 0.02;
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

/** The delete zone in stage pixels, written into `out`: every point of it deletes. */
export function deleteZoneRect(
  layout: StageLayout,
  out: Rect = { x: 0, y: 0, width: 0, height: 0 },
): Rect {
  const top = layout.height - ZONE_DOCK_CLEARANCE - (1 - ZONE_ARM_SHARE) * layout.deleteMargin;
  out.x = 0;
  out.y = top;
  out.width = layout.width;
  out.height = layout.height - top;
  return out;
}

/**
 * Draws the zone; `scratch` receives its rectangle. A line marks its top
 * edge, where a release starts to delete; the label sits in the part
 * above the dock. A stage too small for a zone draws nothing.
 */
export function drawDeleteZone(
  ctx: CanvasRenderingContext2D,
  layout: StageLayout,
  hot: boolean,
  scratch: Rect,
): void {
  const zone = deleteZoneRect(layout, scratch);
  if (!(zone.width > 0 && zone.height > 0)) return;
  const look = hot ? ZONE_LOOKS.hot : ZONE_LOOKS.idle;
  ctx.fillStyle = look.fill;
  ctx.fillRect(zone.x, zone.y, zone.width, zone.height);
  ctx.strokeStyle = look.stroke;
  ctx.lineWidth = look.lineWidth;
  ctx.beginPath();
  ctx.moveTo(zone.x, zone.y);
  ctx.lineTo(zone.x + zone.width, zone.y);
  ctx.stroke();
  ctx.font = LABEL_FONT;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = look.label;
  const aboveDock = Math.max(zone.y, layout.height - ZONE_DOCK_CLEARANCE);
  ctx.fillText(text('trash'), zone.x + zone.width / 2, (zone.y + aboveDock) / 2);
}
