// What marks a ball's state around and over its material body: the red
// glow and tint of a ball about to be deleted, the ring that pulses on its
// beats, and the focus ring of the ball the keys act on.
//
// Colours whose alpha follows a level are drawn with a fixed colour and
// globalAlpha rather than by formatting a new colour string every frame:
// the result is the same, without building and parsing strings.
import type { RenderBall } from '../types';
import { circlePath } from './shapes';

const DELETE_RED = 'rgb(239, 91, 91)';
const DELETE_RED_CLEAR = 'rgba(239, 91, 91, 0)';
const DELETING_RED_LEVEL = 0.7;
export const RED_THRESHOLD = 0.01;
const GLOW_INNER = 0.6; // × radius
export const GLOW_OUTER = 2.1; // × radius
const GLOW_ALPHA = 0.6; // × red level
const TINT_ALPHA = 0.7; // × red level

export const PULSE_THRESHOLD = 0.02;
const RING_ACCENT = 'rgb(90, 209, 164)';
const RING_ACCENT_ALPHA = 0.55; // × pulse
const RING_BEAT = 'rgb(200, 215, 240)';
const RING_BEAT_ALPHA = 0.35; // × pulse
export const RING_WIDTH = 2;

// A light ring a little off the body over a wider dark one, so that it
// stands out on the dark stage, on a light ball and on a pulse ring alike,
// and reads as the keyboard's focus rather than as a beat.
export const FOCUS_GAP = 7; // px beyond the radius
const FOCUS_LIGHT = '#e8ecf4';
const FOCUS_LIGHT_WIDTH = 2;
const FOCUS_HALO = 'rgba(8, 10, 15, 0.85)';
export const FOCUS_HALO_WIDTH = 5;

/** How far from a ball's centre its focus ring reaches. */
export function focusReach(radius: number): number {
  return radius + FOCUS_GAP + FOCUS_HALO_WIDTH / 2;
}

/** How red a ball is drawn: its tear, but at least 0.7 while it is deleting. */
export function redLevel(tear: number, deleting: boolean): number {
  return Math.max(tear, deleting ? DELETING_RED_LEVEL : 0);
}

function deleteGlow(ctx: CanvasRenderingContext2D, ball: RenderBall, level: number): void {
  // Drawn under the ball's own alpha (dim while a random silence hides it).
  const base = ctx.globalAlpha;
  const { x, y, radius } = ball;
  const glow = ctx.createRadialGradient(x, y, GLOW_INNER * radius, x, y, GLOW_OUTER * radius);
  glow.addColorStop(0, DELETE_RED);
  glow.addColorStop(1, DELETE_RED_CLEAR);
  circlePath(ctx, x, y, GLOW_OUTER * radius);
  ctx.fillStyle = glow;
  ctx.globalAlpha = base * (GLOW_ALPHA * level);
  ctx.fill();
  ctx.globalAlpha = base;
}

/** The radius of the ring that pulses on a ball's beats. */
export function ringRadius(ball: RenderBall): number {
  return ball.radius * (1.05 + 0.5 * ball.pulse);
}

function pulseRing(ctx: CanvasRenderingContext2D, ball: RenderBall): void {
  // Drawn under the ball's own alpha (dim while a random silence hides it).
  const base = ctx.globalAlpha;
  const { pulse } = ball;
  circlePath(ctx, ball.x, ball.y, ringRadius(ball));
  ctx.strokeStyle = ball.accent ? RING_ACCENT : RING_BEAT;
  ctx.globalAlpha = base * ((ball.accent ? RING_ACCENT_ALPHA : RING_BEAT_ALPHA) * pulse);
  ctx.lineWidth = RING_WIDTH;
  ctx.stroke();
  ctx.globalAlpha = base;
}

function redTint(ctx: CanvasRenderingContext2D, ball: RenderBall, level: number): void {
  // Drawn under the ball's own alpha (dim while a random silence hides it).
  const base = ctx.globalAlpha;
  circlePath(ctx, ball.x, ball.y, ball.radius);
  ctx.fillStyle = DELETE_RED;
  ctx.globalAlpha = base * (TINT_ALPHA * level);
  ctx.fill();
  ctx.globalAlpha = base;
}

/**
 * The focus ring around a ball of `radius` centred at (x, y). Its light
 * edge is sharp against the halo, so it is drawn once into a sprite: drawn
 * in place under a clip its edge would come out a few levels different
 * from the whole frame's.
 */
export function drawFocusRing(
  ctx: CanvasRenderingContext2D,
  x: number,
  y: number,
  radius: number,
): void {
  circlePath(ctx, x, y, radius + FOCUS_GAP);
  ctx.lineWidth = FOCUS_HALO_WIDTH;
  ctx.strokeStyle = FOCUS_HALO;
  ctx.stroke();
  ctx.lineWidth = FOCUS_LIGHT_WIDTH;
  ctx.strokeStyle = FOCUS_LIGHT;
  ctx.stroke();
}

/** What lies under a ball's body: its red glow and its pulse ring. */
export function drawBallUnder(ctx: CanvasRenderingContext2D, ball: RenderBall): void {
  const red = redLevel(ball.tear, ball.deleting);
  if (red > RED_THRESHOLD) deleteGlow(ctx, ball, red);
  if (ball.pulse > PULSE_THRESHOLD) pulseRing(ctx, ball);
}

/** What lies over a ball's body: its red tint (its contact shading and focus ring come after). */
export function drawBallOver(ctx: CanvasRenderingContext2D, ball: RenderBall): void {
  const red = redLevel(ball.tear, ball.deleting);
  if (red > RED_THRESHOLD) redTint(ctx, ball, red);
}
