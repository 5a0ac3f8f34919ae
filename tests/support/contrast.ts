// WCAG 2 contrast arithmetic on sRGB colours: relative luminance, a
// colour with alpha laid over an opaque one, and the ratio of two.

export type Rgb = readonly [number, number, number];
export interface Rgba {
  rgb: Rgb;
  alpha: number;
}

function channel(value: number): number {
  const c = value / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function luminance([r, g, b]: Rgb): number {
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

export function contrastRatio(a: Rgb, b: Rgb): number {
  const la = luminance(a);
  const lb = luminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** `top` painted over the opaque `under`. */
export function over(top: Rgba, under: Rgb): Rgb {
  const a = top.alpha;
  return [0, 1, 2].map((i) => top.rgb[i]! * a + under[i]! * (1 - a)) as unknown as Rgb;
}

/** A CSS colour as the browser computes it: "rgb(r, g, b)" or "rgba(r, g, b, a)". */
export function parseCssColor(css: string): Rgba {
  const m = /rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:\s*[,/]\s*([\d.]+))?\s*\)/.exec(css);
  if (m) return { rgb: [+m[1]!, +m[2]!, +m[3]!], alpha: m[4] === undefined ? 1 : +m[4] };
  const hex = /^#([0-9a-f]{6})$/i.exec(css.trim());
  if (hex) {
    const n = parseInt(hex[1]!, 16);
    return { rgb: [(n >> 16) & 255, (n >> 8) & 255, n & 255], alpha: 1 };
  }
  throw new Error(`not a colour: ${css}`);
}

/**
 * The least contrast of a text colour against every pixel behind it (RGBA
 * bytes of an opaque picture): the text is as legible as its worst spot.
 */
export function leastContrast(text: Rgba, behind: ArrayLike<number>): number {
  let least = Infinity;
  for (let i = 0; i + 3 < behind.length; i += 4) {
    const under: Rgb = [behind[i]!, behind[i + 1]!, behind[i + 2]!];
    least = Math.min(least, contrastRatio(over(text, under), under));
  }
  return least;
}
