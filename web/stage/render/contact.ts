// Contact shading: where a ball touches another that hangs above it, the
// lower ball shows a soft shadow with a lit rim and a dark core on that
// side. The strength of each pair is smoothed over frames, rising faster
// when the balls close in fast and fading slowly once they part.
//
// Strengths live in a map keyed by the ordered pair of seqs as text, "N:O",
// the shaded ball first. Seqs are never reused, so an entry left by a
// deleted ball is never read again; it stays until it has faded out.
import type { RenderBall } from '../types';
import { clamp01 } from './shapes';

export type ContactStrengths = Map<string, number>;
export type ContactBall = Pick<RenderBall, 'x' | 'y' | 'radius' | 'vx' | 'vy' | 'seq'>;

const REACH_EXTRA = 0.6; // × the larger radius, beyond touching
const HEIGHT_SLACK = 0.15; // × radius: a neighbour this little below still counts as above
const RISE_RATE = 3; // per second, at rest
const RISE_PER_CLOSING_SPEED = 1 / 140; // per second, per px/s of closing speed
const FALL_RATE = 1.7; // per second
const FORGET_BELOW = 0.004;
const DRAW_ABOVE = 0.012;
const MIN_DISTANCE = 0.001;
// A strength this close to its target shades a pixel by under a tenth of a
// colour level.
const SETTLED = 1 / 4096;

const SHADOW_STOPS = ['rgba(0, 0, 0, 0.22)', 'rgba(0, 0, 0, 0.11)', 'rgba(0, 0, 0, 0)'];
const LIGHT_STOPS = [
  'rgba(246, 249, 254, 0.26)',
  'rgba(178, 190, 210, 0.13)',
  'rgba(120, 132, 152, 0)',
];
const CORE_STOPS = ['rgba(0, 0, 0, 0.12)', 'rgba(0, 0, 0, 0)'];

export function contactKey(shaded: number, other: number): string {
  return shaded + ':' + other;
}

/** The strength that ball n's shading from o tends to: 0..1, by distance and height. */
export function contactTarget(n: ContactBall, o: ContactBall): number {
  const dx = o.x - n.x;
  const dy = o.y - n.y;
  const s = Math.sqrt(dx * dx + dy * dy);
  const reach = n.radius + o.radius + REACH_EXTRA * Math.max(n.radius, o.radius);
  const height = (n.y - o.y + HEIGHT_SLACK * n.radius) / n.radius;
  return clamp01(height) * clamp01(1 - s / reach);
}

/** How fast the two centres approach each other, px/s; 0 when they part. */
export function closingSpeed(n: ContactBall, o: ContactBall): number {
  const dx = o.x - n.x;
  const dy = o.y - n.y;
  const s = Math.sqrt(dx * dx + dy * dy);
  if (s < MIN_DISTANCE) return 0;
  return Math.max(0, ((n.vx - o.vx) * dx + (n.vy - o.vy) * dy) / s);
}

/**
 * One frame of smoothing from strength m toward target h. Within a step
 * too small to show it lands on the target, so that shading between balls
 * at rest settles and the stage can stop drawing.
 */
export function smoothContact(m: number, h: number, closing: number, dt: number): number {
  const rate = h > m ? RISE_RATE + closing * RISE_PER_CLOSING_SPEED : FALL_RATE;
  const next = m + (h - m) * (1 - Math.exp(-rate * dt));
  return Math.abs(h - next) < SETTLED ? h : next;
}

/**
 * Advances the strength of the pair (n, o) by one frame in `strengths` and
 * returns it. A pair without contact whose strength has faded below 0.004
 * is forgotten.
 */
export function updateContact(
  strengths: ContactStrengths,
  n: ContactBall,
  o: ContactBall,
  dt: number,
  frame?: ContactFrame,
): number {
  const h = contactTarget(n, o);
  // Nothing is stored and nothing to store: spare building the key.
  if (h === 0 && strengths.size === 0) return 0;
  const key = contactKey(n.seq, o.seq);
  const before = strengths.get(key) ?? 0;
  const m = smoothContact(before, h, closingSpeed(n, o), dt);
  if (m < FORGET_BELOW && h === 0) strengths.delete(key);
  else strengths.set(key, m);
  if (frame && m !== before) frame.moved = true;
  return m;
}

/** What a frame's updates tell: whether some strength moved. */
export interface ContactFrame {
  moved: boolean;
}

/** Whether the pair (n, o) at strength m shows any shading: strong enough, centres apart. */
export function contactShows(m: number, n: ContactBall, o: ContactBall): boolean {
  if (!(m > DRAW_ABOVE)) return false;
  const dx = o.x - n.x;
  const dy = o.y - n.y;
  return dx * dx + dy * dy >= MIN_DISTANCE * MIN_DISTANCE;
}

function radialDisc(
  ctx: CanvasRenderingContext2D,
  gradient: CanvasGradient,
  x: number,
  y: number,
  r: number,
): void {
  ctx.fillStyle = gradient;
  ctx.beginPath();
  ctx.arc(x, y, r, 0, 2 * Math.PI);
  ctx.fill();
}

/**
 * The three parts of a shading: a soft shadow and a lit rim, both as
 * strong as the contact, and a dark core that is always as dark.
 */
export const SHADOW_PART = 0;
export const LIGHT_PART = 1;
export const CORE_PART = 2;
export const CONTACT_PARTS = [SHADOW_PART, LIGHT_PART, CORE_PART] as const;
export type ContactPart = (typeof CONTACT_PARTS)[number];

/** Whether a part's opacity follows the contact's strength. */
export function followsStrength(part: ContactPart): boolean {
  return part !== CORE_PART;
}

export interface Disc {
  x: number;
  y: number;
  r: number;
}

/**
 * The disc a part covers, relative to the shaded ball's centre, for a
 * shaded ball of radius rn and a neighbour of radius ro in the direction
 * (ux, uy), a unit vector; written into `out`.
 */
export function contactDisc(
  part: ContactPart,
  rn: number,
  ro: number,
  ux: number,
  uy: number,
  out: Disc,
): Disc {
  const q = 0.62 * ro;
  const along =
    part === SHADOW_PART ? 0.62 * rn : part === LIGHT_PART ? 0.6 * rn : 0.6 * rn + 0.5 * q;
  out.x = ux * along;
  out.y = uy * along;
  out.r = part === SHADOW_PART ? 1.05 * ro : part === LIGHT_PART ? q : 0.75 * q;
  return out;
}

const disc: Disc = { x: 0, y: 0, r: 0 };

/**
 * Draws one part of the shading of a ball centred at (cx, cy), as
 * contactDisc places it, at the context's opacity; the caller clips to
 * the shaded ball.
 */
export function drawContactPart(
  ctx: CanvasRenderingContext2D,
  part: ContactPart,
  cx: number,
  cy: number,
  rn: number,
  ro: number,
  ux: number,
  uy: number,
): void {
  const { x, y, r } = contactDisc(part, rn, ro, ux, uy, disc);
  const px = cx + x;
  const py = cy + y;
  let gradient: CanvasGradient;
  if (part === SHADOW_PART) {
    gradient = ctx.createRadialGradient(px, py, 0, px, py, r);
    gradient.addColorStop(0, SHADOW_STOPS[0]!);
    gradient.addColorStop(0.5, SHADOW_STOPS[1]!);
    gradient.addColorStop(1, SHADOW_STOPS[2]!);
  } else if (part === LIGHT_PART) {
    // Lit from the side away from the neighbour.
    gradient = ctx.createRadialGradient(
      px - ux * 0.45 * r,
      py - uy * 0.45 * r,
      0.25 * r,
      px,
      py,
      r,
    );
    gradient.addColorStop(0, LIGHT_STOPS[0]!);
    gradient.addColorStop(0.45, LIGHT_STOPS[1]!);
    gradient.addColorStop(1, LIGHT_STOPS[2]!);
  } else {
    gradient = ctx.createRadialGradient(px, py, 0, px, py, r);
    gradient.addColorStop(0, CORE_STOPS[0]!);
    gradient.addColorStop(1, CORE_STOPS[1]!);
  }
  radialDisc(ctx, gradient, px, py, r);
}
