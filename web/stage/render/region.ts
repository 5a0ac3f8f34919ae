// The part of the canvas a frame must redraw, as a short list of rectangles
// in device pixels. A frame in which a dozen balls swing changes a few
// narrow bands of the stage; repainting only those is what keeps a frame
// cheap on a software rasteriser at twice the pixel density.

/** A rectangle of whole device pixels: x0 ≤ x < x1, y0 ≤ y < y1. */
export interface DeviceRect {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export function area(r: DeviceRect): number {
  return (r.x1 - r.x0) * (r.y1 - r.y0);
}

/**
 * The whole device pixels covering a box given in stage pixels, grown by
 * `pad` device pixels for anti-aliased edges and cut to the canvas; null
 * when nothing of it is on the canvas.
 */
export function deviceRect(
  minX: number,
  minY: number,
  maxX: number,
  maxY: number,
  scale: number,
  pad: number,
  width: number,
  height: number,
): DeviceRect | null {
  if (!(maxX >= minX && maxY >= minY)) return null;
  const x0 = Math.max(0, Math.floor(minX * scale) - pad);
  const y0 = Math.max(0, Math.floor(minY * scale) - pad);
  const x1 = Math.min(width, Math.ceil(maxX * scale) + pad);
  const y1 = Math.min(height, Math.ceil(maxY * scale) + pad);
  return x1 > x0 && y1 > y0 ? { x0, y0, x1, y1 } : null;
}

export function intersects(a: DeviceRect, b: DeviceRect): boolean {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Joining two rectangles costs the pixels their union adds; keeping them
// apart costs one more copy and more edges for the clip. Measured on a
// software rasteriser, a rectangle is worth about this many pixels (a
// square of 180 on a side).
const JOIN_SLACK = 32768;

/**
 * Joins rectangles whose union covers little more than they do, until no
 * pair is worth joining. The result covers every input pixel; it may
 * cover a few more, never fewer.
 */
export function mergeRects(rects: readonly DeviceRect[]): DeviceRect[] {
  const out = rects.map((r) => ({ ...r }));
  let joined = true;
  while (joined) {
    joined = false;
    for (let i = 0; i < out.length; i++) {
      const a = out[i]!;
      // Once a has grown, the rectangles after it are tried again.
      for (let j = i + 1; j < out.length; j++) {
        const b = out[j]!;
        const x0 = Math.min(a.x0, b.x0);
        const y0 = Math.min(a.y0, b.y0);
        const x1 = Math.max(a.x1, b.x1);
        const y1 = Math.max(a.y1, b.y1);
        if ((x1 - x0) * (y1 - y0) > area(a) + area(b) + JOIN_SLACK) continue;
        a.x0 = x0;
        a.y0 = y0;
        a.x1 = x1;
        a.y1 = y1;
        out[j] = out[out.length - 1]!;
        out.pop();
        joined = true;
        j = i;
      }
    }
  }
  return out;
}

/** The smallest rectangle holding all of them, or null for none. */
export function boundsOf(rects: readonly DeviceRect[]): DeviceRect | null {
  if (rects.length === 0) return null;
  const b = { ...rects[0]! };
  for (const r of rects) {
    b.x0 = Math.min(b.x0, r.x0);
    b.y0 = Math.min(b.y0, r.y0);
    b.x1 = Math.max(b.x1, r.x1);
    b.y1 = Math.max(b.y1, r.y1);
  }
  return b;
}
