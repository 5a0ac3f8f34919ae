// What the real app's window shows, read from screenshots of the private
// display: the page's dark stage, its dock, the balls and the Pause button.
import { waitFor, type DesktopSession } from './desktop';
import { crop, pixel, type Image } from './xwd';

const luminance = ([r, g, b]: [number, number, number]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

// Fraction of pixels in a region brighter than `level`.
export function brightShare(image: Image, level: number): number {
  let bright = 0;
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < image.width; x++) if (luminance(pixel(image, x, y)) > level) bright++;
  }
  return bright / (image.width * image.height);
}

// The inside of window `id` as it is on the screen now.
export async function windowShot(session: DesktopSession, id: string): Promise<Image> {
  const g = await session.geometry(id);
  return crop(await session.screenshot(), g.x, g.y, g.width, g.height);
}

// The static markup is there: the stage is dark and the dock at the bottom
// has its lighter buttons (an error page or a blank view is white or empty).
export function markupShown(shot: Image): boolean {
  const dark = 1 - brightShare(shot, 40);
  return dark > 0.9 && brightShare(crop(shot, 0, shot.height - 80, shot.width, 80), 100) > 0.002;
}

type Colour = [number, number, number];

// The gold of a Bell ball (the default ball's instrument).
export const bellPixel = ([r, g, b]: Colour): boolean => r > 180 && g > 140 && b < 110;

// The light warm grey of an Organ ball: brighter than the thread and the
// stage, a little warmer than the greys of the text (which lean blue).
export const organPixel = ([r, g, b]: Colour): boolean =>
  r > 150 && g > b && r - b >= 15 && r - b <= 45;

// Centre of the pixels of a ball (by default a Bell's gold) on the stage
// above the dock, or nothing when none is drawn. Only the script draws
// balls, and only once the core module has loaded, so a ball proves both.
// The logo in the top left corner of the markup has a gold ball of its
// own, and is left out.
export function ballCentre(
  shot: Image,
  isBall: (colour: Colour) => boolean = bellPixel,
): { x: number; y: number } | undefined {
  let sx = 0;
  let sy = 0;
  let n = 0;
  for (let y = 0; y < shot.height - 100; y++) {
    for (let x = y < 60 ? 160 : 0; x < shot.width; x++) {
      if (isBall(pixel(shot, x, y))) {
        sx += x;
        sy += y;
        n++;
      }
    }
  }
  return n >= 20 ? { x: sx / n, y: sy / n } : undefined;
}

// Share of reddish pixels around the dock's Pause button (the third of four):
// the button turns red while the stage is paused.
export function pauseRed(shot: Image): number {
  const region = crop(shot, shot.width / 2 - 20, shot.height - 50, 90, 40);
  let red = 0;
  for (let y = 0; y < region.height; y++) {
    for (let x = 0; x < region.width; x++) {
      const [r, g, b] = pixel(region, x, y);
      if (r > 150 && g < 110 && b < 110) red++;
    }
  }
  return red / (region.width * region.height);
}

// Waits until window `id` shows what `accept` looks for, and returns that shot.
export function waitForShot(
  session: DesktopSession,
  id: string,
  what: string,
  accept: (shot: Image) => boolean,
  timeoutMs = 60_000,
): Promise<Image> {
  return waitFor(
    what,
    async () => {
      const shot = await windowShot(session, id);
      return accept(shot) ? shot : undefined;
    },
    timeoutMs,
    250,
  );
}

// Waits until the page has booted: markup painted and a ball on the stage
// (of the default ball's gold unless `isBall` says what its pixels are).
export function waitForStage(
  session: DesktopSession,
  id: string,
  isBall?: (colour: Colour) => boolean,
): Promise<Image> {
  return waitForShot(
    session,
    id,
    'the stage with its ball',
    (shot) => markupShown(shot) && ballCentre(shot, isBall) !== undefined,
  );
}
