// The body of a ball in the look of its material: a shaded sphere in the
// material's colours, a surface detail (wood grain, glass, the steel lines
// of a triangle, or a metal sheen) and a highlight.
import { materialColors, materialSurface } from './palette';
import { TAU, circlePath } from './shapes';

const GRAIN_STROKE = 'rgba(70, 40, 15, 0.16)';
const GRAIN_RINGS = 6;
const KNOT_FILL = 'rgba(60, 32, 12, 0.3)';

const GLASS_STOPS = [
  'rgba(255, 255, 255, 0.45)',
  'rgba(255, 255, 255, 0.06)',
  'rgba(255, 255, 255, 0)',
];
const GLASS_RING_STROKE = 'rgba(255, 255, 255, 0.16)';
const GLASS_CAUSTIC_FILL = 'rgba(255, 255, 255, 0.22)';

const STEEL_LINE_STROKE = 'rgba(255, 255, 255, 0.1)';
const STEEL_LINES = 8; // on each side of the centre line
const STEEL_SHEEN_STOPS = [
  'rgba(255, 255, 255, 0.35)',
  'rgba(255, 255, 255, 0)',
  'rgba(0, 0, 0, 0.12)',
];

const METAL_SHEEN_STOPS = [
  'rgba(255, 250, 220, 0.5)',
  'rgba(255, 236, 170, 0.1)',
  'rgba(80, 55, 10, 0.28)',
];
const METAL_BAND_FILL = 'rgba(90, 60, 10, 0.12)';

function woodGrain(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  // Year rings around a centre below the ball's, so only their lower part shows.
  const cy = y + 0.4 * r;
  const from = 0.12 * Math.PI;
  const to = 0.88 * Math.PI;
  ctx.beginPath();
  for (let i = 0; i < GRAIN_RINGS; i++) {
    const ring = r * (0.16 + 0.16 * i);
    ctx.moveTo(x + ring * Math.cos(from), cy + ring * Math.sin(from));
    ctx.arc(x, cy, ring, from, to);
  }
  ctx.strokeStyle = GRAIN_STROKE;
  ctx.lineWidth = 1;
  ctx.stroke();
  ctx.beginPath();
  ctx.ellipse(x + 0.24 * r, y + 0.06 * r, 0.13 * r, 0.07 * r, 0.5, 0, TAU);
  ctx.fillStyle = KNOT_FILL;
  ctx.fill();
}

function glass(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  const gloss = ctx.createLinearGradient(x - r, y - r, x + 0.4 * r, y + r);
  gloss.addColorStop(0, GLASS_STOPS[0]!);
  gloss.addColorStop(0.4, GLASS_STOPS[1]!);
  gloss.addColorStop(1, GLASS_STOPS[2]!);
  circlePath(ctx, x, y, r);
  ctx.fillStyle = gloss;
  ctx.fill();
  circlePath(ctx, x, y, 0.72 * r);
  ctx.strokeStyle = GLASS_RING_STROKE;
  ctx.lineWidth = Math.max(1, 0.05 * r);
  ctx.stroke();
  ctx.beginPath();
  ctx.ellipse(x, y + 0.6 * r, 0.5 * r, 0.14 * r, 0, 0, TAU);
  ctx.fillStyle = GLASS_CAUSTIC_FILL;
  ctx.fill();
}

function steelLines(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  // Brushed steel: fine parallel lines rising slightly to the right.
  ctx.beginPath();
  for (let k = -STEEL_LINES; k <= STEEL_LINES; k++) {
    const ly = y + 0.12 * k * r;
    ctx.moveTo(x - r, ly);
    ctx.lineTo(x + r, ly - 0.06 * r);
  }
  ctx.strokeStyle = STEEL_LINE_STROKE;
  ctx.lineWidth = 1;
  ctx.stroke();
  const sheen = ctx.createLinearGradient(x - 0.7 * r, y - r, x + 0.2 * r, y + 0.5 * r);
  sheen.addColorStop(0, STEEL_SHEEN_STOPS[0]!);
  sheen.addColorStop(0.5, STEEL_SHEEN_STOPS[1]!);
  sheen.addColorStop(1, STEEL_SHEEN_STOPS[2]!);
  ctx.beginPath();
  ctx.ellipse(x - 0.25 * r, y - 0.28 * r, 0.16 * r, 0.55 * r, 0.5, 0, TAU);
  ctx.fillStyle = sheen;
  ctx.fill();
}

function metalSheen(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  const sheen = ctx.createRadialGradient(
    x - 0.3 * r,
    y - 0.45 * r,
    0.05 * r,
    x - 0.05 * r,
    y - 0.1 * r,
    1.15 * r,
  );
  sheen.addColorStop(0, METAL_SHEEN_STOPS[0]!);
  sheen.addColorStop(0.5, METAL_SHEEN_STOPS[1]!);
  sheen.addColorStop(1, METAL_SHEEN_STOPS[2]!);
  circlePath(ctx, x, y, r);
  ctx.fillStyle = sheen;
  ctx.fill();
  ctx.beginPath();
  ctx.ellipse(x, y + 0.42 * r, 0.72 * r, 0.2 * r, 0, 0, TAU);
  ctx.fillStyle = METAL_BAND_FILL;
  ctx.fill();
}

export function drawMaterialBall(
  ctx: CanvasRenderingContext2D,
  x: number,
  y: number,
  r: number,
  material: number,
): void {
  const colors = materialColors(material);
  // Lit from the upper left.
  const body = ctx.createRadialGradient(x - 0.35 * r, y - 0.45 * r, 0.1 * r, x, y, r);
  body.addColorStop(0, colors.light);
  body.addColorStop(0.55, colors.mid);
  body.addColorStop(1, colors.dark);
  circlePath(ctx, x, y, r);
  ctx.fillStyle = body;
  ctx.fill();

  ctx.save();
  ctx.clip();
  switch (materialSurface(material)) {
    case 'wood':
      woodGrain(ctx, x, y, r);
      break;
    case 'glass':
      glass(ctx, x, y, r);
      break;
    case 'steel':
      steelLines(ctx, x, y, r);
      break;
    case 'metal':
      metalSheen(ctx, x, y, r);
      break;
  }
  ctx.restore();

  circlePath(ctx, x - 0.3 * r, y - 0.38 * r, 0.22 * r);
  ctx.fillStyle = colors.highlight;
  ctx.fill();
}
