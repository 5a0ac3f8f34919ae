// Bitmaps the renderer draws into once and copies from every frame: the
// still layer of the stage, and the sprites of ball bodies, shadows and
// bubbles.

export interface Surface {
  readonly canvas: CanvasImageSource & { width: number; height: number };
  readonly ctx: CanvasRenderingContext2D;
}

/** Makes a bitmap of whole device pixels; `opaque` ones have no alpha. */
export type SurfaceFactory = (width: number, height: number, opaque: boolean) => Surface;

// A canvas element of the page's own document, so that it is rasterised
// the same way as the stage canvas it is copied onto.
export const pageSurface: SurfaceFactory = (width, height, opaque) => {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d', { alpha: !opaque });
  if (!ctx) throw new Error('2D context unavailable');
  return { canvas, ctx };
};

/** Gives a surface new dimensions; its pixels are cleared either way. */
export function resizeSurface(surface: Surface, width: number, height: number): void {
  if (surface.canvas.width !== width) surface.canvas.width = width;
  if (surface.canvas.height !== height) surface.canvas.height = height;
  surface.ctx.setTransform(1, 0, 0, 1, 0, 0);
  if (width > 0 && height > 0) surface.ctx.clearRect(0, 0, width, height);
}
