// The canvas backing store: the stage size times the device pixel ratio,
// capped at 2, with a transform so that all drawing is in stage pixels.
import type { StageLayout } from './types';

export const MAX_PIXEL_RATIO = 2;

export function pixelRatio(devicePixelRatio: number | undefined): number {
  return Math.min(devicePixelRatio || 1, MAX_PIXEL_RATIO);
}

export function sizeCanvas(
  canvas: HTMLCanvasElement,
  ctx: CanvasRenderingContext2D,
  layout: StageLayout,
  devicePixelRatio: number | undefined,
): void {
  const r = pixelRatio(devicePixelRatio);
  canvas.width = Math.floor(layout.width * r);
  canvas.height = Math.floor(layout.height * r);
  ctx.setTransform(r, 0, 0, r, 0, 0);
}

/**
 * Calls `changed` whenever the device pixel ratio changes: the window moved
 * to a screen of another scale, or the desktop's scale changed. No resize
 * comes with that, so without it the stage would stay blurred (or too fine)
 * until the next one. A media query matches one ratio only; each change
 * watches the new one.
 */
export function watchPixelRatio(win: Window, changed: (ratio: number) => void): void {
  const watch = (): void => {
    const query = win.matchMedia(`(resolution: ${win.devicePixelRatio}dppx)`);
    query.addEventListener(
      'change',
      () => {
        changed(win.devicePixelRatio);
        watch();
      },
      { once: true },
    );
  };
  watch();
}
