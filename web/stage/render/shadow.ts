// The soft shadow a ball casts on the stage below it.
import { TAU } from './shapes';

export const SHADOW_DROP = 1.25; // × radius, below the ball's centre
export const SHADOW_HALF_WIDTH = 0.9; // × radius
export const SHADOW_HALF_HEIGHT = 0.32; // × radius
const SHADOW_CORE = 'rgba(0, 0, 0, 0.45)';
const SHADOW_EDGE = 'rgba(0, 0, 0, 0)';

export function drawShadow(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  // A round radial gradient squashed vertically into an ellipse.
  const radius = SHADOW_HALF_WIDTH * r;
  ctx.save();
  ctx.translate(x, y + SHADOW_DROP * r);
  ctx.scale(1, SHADOW_HALF_HEIGHT / SHADOW_HALF_WIDTH);
  const gradient = ctx.createRadialGradient(0, 0, 0, 0, 0, radius);
  gradient.addColorStop(0, SHADOW_CORE);
  gradient.addColorStop(1, SHADOW_EDGE);
  ctx.fillStyle = gradient;
  ctx.beginPath();
  ctx.arc(0, 0, radius, 0, TAU);
  ctx.fill();
  ctx.restore();
}
