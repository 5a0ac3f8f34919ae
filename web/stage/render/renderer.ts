// One frame of the stage, drawn from the frame loop's records.
//
// A frame shows exactly what drawing the whole stage would show, but
// repaints only what changed since the frame before: the still layer
// (background, delete zone, tone arcs) is copied back over the places where
// something moved, and the threads, shadows, balls and bubbles are drawn
// again there, clipped to them, in their usual order. Ball bodies, shadows
// and bubbles are copied from sprites drawn once.
//
// Between frames the renderer keeps an animation clock (only the torn
// thread's sway uses it), the smoothed contact strengths, the still layer,
// the sprites, and how each ball looked and where it reached. It never
// changes a record.
import type { Point, RenderBall, StageLayout } from '../types';
import { drawBallOver, drawBallUnder, redLevel, PULSE_THRESHOLD } from './ball';
import { bubbleBox, bubbleDetail } from './bubble';
import {
  CONTACT_PARTS,
  contactShows,
  followsStrength,
  updateContact,
  type ContactFrame,
  type ContactStrengths,
} from './contact';
import {
  bodyExtent,
  bubbleCorner,
  bubbleExtent,
  shadowExtent,
  threadExtent,
  tornExtent,
  type ExtentCanvas,
} from './extent';
import { intersects, mergeRects, type DeviceRect } from './region';
import { SHADOW_DROP } from './shadow';
import { CONTACT_DIRECTIONS, Sprites, blit } from './sprites';
import { StillLayer } from './still-layer';
import { pageSurface, type SurfaceFactory } from './surface';
import { drawThread } from './thread';
import { createTornThread, drawTornThread, tornThreadShape } from './torn-thread';

const TORN_ABOVE = 0.01; // tear beyond which the thread is drawn torn

// The parts of a ball's drawing, each drawn in its own pass.
const THREAD = 0;
const SHADOW = 1;
const BODY = 2;
const BUBBLE = 3;

// How one ball was drawn in a frame: what its picture depends on, and the
// device rectangles its parts covered.
interface BallLook {
  values: number[];
  texts: string[];
  rects: DeviceRect[];
  parts: number[]; // THREAD, SHADOW, BODY or BUBBLE, one per rectangle
}

const newLook = (): BallLook => ({ values: [], texts: [], rects: [], parts: [] });

export class StageRenderer {
  /** Seconds of frames drawn so far (the sum of their dt). */
  animTime = 0;
  /** Smoothed contact strength per pair, keyed "N:O" (see contact.ts). */
  readonly contactStrength: ContactStrengths = new Map();

  private readonly order: RenderBall[] = [];
  private readonly still: StillLayer;
  private readonly sprites: Sprites;
  private readonly torn = createTornThread();
  private readonly point: Point = { x: 0, y: 0 };
  private readonly contactFrame: ContactFrame = { moved: false };
  // Per ball in drawing order: the balls that shade it and the strengths,
  // as index, strength, index, strength, …
  private readonly shades: number[][] = [];
  private looks = new Map<number, BallLook>();
  private nextLooks = new Map<number, BallLook>();
  private spare: BallLook[] = [];
  private canvas: unknown = null;
  private width = 0;
  private height = 0;
  private scale = 0;
  private whole = true;
  private moving = false;

  constructor(makeSurface: SurfaceFactory = pageSurface) {
    this.still = new StillLayer(makeSurface);
    this.sprites = new Sprites(makeSurface);
  }

  /**
   * Whether the picture would change in the next frame even if no record
   * did: a contact shading still fading, or a torn thread swaying.
   */
  get animating(): boolean {
    return this.moving;
  }

  /**
   * Draws one frame. showTrash: some ball is held (shows the delete zone);
   * trashHot: a held ball is over it; dt: seconds since the last frame.
   */
  render(
    ctx: CanvasRenderingContext2D,
    layout: StageLayout,
    records: readonly RenderBall[],
    showTrash: boolean,
    trashHot: boolean,
    dt: number,
  ): void {
    this.animTime += dt;
    const balls = this.sortBySeq(records);
    const count = balls.length;
    this.advanceContacts(balls, dt);

    const m = ctx.getTransform();
    const scale = Math.sqrt(Math.abs(m.a * m.d - m.b * m.c));
    const { width, height } = ctx.canvas;
    if (ctx.canvas !== this.canvas || width !== this.width || height !== this.height) {
      this.whole = true;
    }
    if (scale !== this.scale) this.whole = true;
    this.canvas = ctx.canvas;
    this.width = width;
    this.height = height;
    this.scale = scale;
    const extent: ExtentCanvas = { scale, width, height };
    if (this.still.update(width, height, scale, layout, balls, showTrash, trashHot)) {
      this.whole = true;
    }

    let torn = false;
    const region: DeviceRect[] = [];
    for (let i = 0; i < count; i++) {
      const ball = balls[i]!;
      torn ||= ball.tear > TORN_ABOVE;
      const look = this.describe(ball, i, layout, extent);
      this.nextLooks.set(ball.seq, look);
      const before = this.looks.get(ball.seq);
      if (this.whole) continue;
      if (!before || !sameLook(before, look)) {
        if (before) region.push(...before.rects);
        region.push(...look.rects);
      }
    }
    for (const [seq, look] of this.looks) {
      if (!this.nextLooks.has(seq)) region.push(...look.rects);
      this.spare.push(look);
    }
    [this.looks, this.nextLooks] = [this.nextLooks, this.looks];
    this.nextLooks.clear();
    this.moving = this.contactFrame.moved || torn;

    if (this.whole) {
      this.whole = false;
      this.paint(ctx, m, [{ x0: 0, y0: 0, x1: width, y1: height }], false, layout, balls);
    } else if (region.length > 0) {
      this.paint(ctx, m, mergeRects(region), true, layout, balls);
    }
  }

  /** Back to the first frame: clock at 0, no contacts, nothing drawn yet. */
  reset(): void {
    this.animTime = 0;
    this.contactStrength.clear();
    this.order.length = 0;
    this.invalidate();
  }

  /**
   * Lets the still layer and the sprites go while the stage stands still:
   * a stage left open for hours keeps only its canvas. The next frame
   * draws them again and is drawn whole.
   */
  releaseCaches(): void {
    this.still.release();
    this.sprites.release();
    this.whole = true;
  }

  /** The next frame is drawn whole (the canvas was cleared or replaced). */
  invalidate(): void {
    this.whole = true;
    this.still.invalidate();
  }

  // The still layer copied back over the region, then the parts of the
  // balls that reach into it drawn again, pass by pass, so that no thread
  // ever crosses a ball and the bubbles lie over everything.
  //
  // How the rasteriser covers an anti-aliased edge depends a little on the
  // bounds of the clip: under the clip of one small rectangle it takes
  // another way, a few colour levels off the whole frame's. So the clip
  // holds the region and two single pixels at opposite corners, and its
  // bounds are always the whole canvas; it then differs from a whole frame
  // by a level or two of rounding, far below what can be seen.
  //
  // A corner pixel is repainted only when some ball's drawing reaches it;
  // otherwise nothing drawn under the clip can touch it and it keeps its
  // background. Copying it anyway would tell the web engine that the
  // whole canvas changed (it reports the bounds of all a frame drew, not
  // clipped), and the page would be painted and sent to the screen whole
  // every frame.
  private paint(
    ctx: CanvasRenderingContext2D,
    m: DOMMatrix,
    region: readonly DeviceRect[],
    clip: boolean,
    layout: StageLayout,
    balls: readonly RenderBall[],
  ): void {
    const still = this.still.canvas;
    if (!still) return;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    const bounds = clip ? corners(this.width, this.height) : [];
    const repaint = clip ? [...region, ...bounds.filter((c) => this.reachedByAny(c))] : region;
    // Copies of whole pixels need no clip.
    for (const r of repaint) {
      const w = r.x1 - r.x0;
      const h = r.y1 - r.y0;
      ctx.drawImage(still, r.x0, r.y0, w, h, r.x0, r.y0, w, h);
    }
    if (clip) {
      ctx.beginPath();
      for (const r of region) ctx.rect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      for (const r of bounds) ctx.rect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      ctx.clip();
    }
    this.paintBalls(ctx, m, repaint, layout, balls);
    ctx.restore();
  }

  // Whether any part of any ball, as drawn in this frame, reaches r.
  private reachedByAny(r: DeviceRect): boolean {
    for (const look of this.looks.values()) {
      for (const rect of look.rects) if (intersects(rect, r)) return true;
    }
    return false;
  }

  private paintBalls(
    ctx: CanvasRenderingContext2D,
    m: DOMMatrix,
    r: readonly DeviceRect[],
    layout: StageLayout,
    balls: readonly RenderBall[],
  ): void {
    const count = balls.length;
    const s = m.a;
    ctx.setTransform(m);
    for (let i = 0; i < count; i++) {
      const ball = balls[i]!;
      if (!this.reaches(ball, THREAD, r)) continue;
      ctx.globalAlpha = alphaOf(ball);
      if (ball.tear > TORN_ABOVE) drawTornThread(ctx, ball, this.animTime, this.torn);
      else drawThread(ctx, ball);
      ctx.globalAlpha = 1;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    for (let i = 0; i < count; i++) {
      const ball = balls[i]!;
      if (!this.reaches(ball, SHADOW, r)) continue;
      const shadow = this.sprites.shadow(ball.radius, s);
      ctx.globalAlpha = alphaOf(ball);
      blit(ctx, shadow, ball.x * s + m.e, (ball.y + SHADOW_DROP * ball.radius) * s + m.f);
      ctx.globalAlpha = 1;
    }
    for (let i = 0; i < count; i++) {
      const ball = balls[i]!;
      if (!this.reaches(ball, BODY, r)) continue;
      ctx.globalAlpha = alphaOf(ball);
      ctx.setTransform(m);
      drawBallUnder(ctx, ball);
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      blit(
        ctx,
        this.sprites.body(ball.material, ball.radius, s),
        ball.x * s + m.e,
        ball.y * s + m.f,
      );
      ctx.setTransform(m);
      drawBallOver(ctx, ball);
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      this.shade(ctx, m, balls, i);
      if (ball.focused) {
        blit(ctx, this.sprites.focusRing(ball.radius, s), ball.x * s + m.e, ball.y * s + m.f);
      }
      ctx.globalAlpha = 1;
    }
    for (let i = 0; i < count; i++) {
      const ball = balls[i]!;
      if (!ball.notation || !this.reaches(ball, BUBBLE, r)) continue;
      const corner = bubbleBox(
        ball.x,
        ball.y,
        ball.radius,
        layout.width,
        layout.height,
        this.point,
      );
      const sprite = this.sprites.bubble(ball.bpm, bubbleDetail(ball.materialName, ball.note), s);
      ctx.globalAlpha = alphaOf(ball);
      blit(ctx, sprite, bubbleCorner(corner.x, s) + m.e, bubbleCorner(corner.y, s) + m.f);
      ctx.globalAlpha = 1;
    }
  }

  // Whether a part of a ball, as drawn in this frame, reaches into the region.
  private reaches(ball: RenderBall, part: number, region: readonly DeviceRect[]): boolean {
    const look = this.looks.get(ball.seq);
    if (!look) return false;
    for (let k = 0; k < look.rects.length; k++) {
      if (look.parts[k] !== part) continue;
      for (const r of region) if (intersects(look.rects[k]!, r)) return true;
    }
    return false;
  }

  // Every pair's strength advances every frame, drawn or not.
  private advanceContacts(balls: readonly RenderBall[], dt: number): void {
    const count = balls.length;
    this.contactFrame.moved = false;
    while (this.shades.length < count) this.shades.push([]);
    for (let i = 0; i < count; i++) {
      const n = balls[i]!;
      const list = this.shades[i]!;
      list.length = 0;
      for (let j = 0; j < count; j++) {
        if (j === i) continue;
        const o = balls[j]!;
        const strength = updateContact(this.contactStrength, n, o, dt, this.contactFrame);
        if (contactShows(strength, n, o)) list.push(j, strength);
      }
    }
  }

  // The shading of ball i from the balls that touch it, from sprites
  // clipped to it, anchored like its body.
  private shade(
    ctx: CanvasRenderingContext2D,
    m: DOMMatrix,
    balls: readonly RenderBall[],
    i: number,
  ): void {
    const list = this.shades[i]!;
    if (list.length === 0) return;
    const n = balls[i]!;
    const s = m.a;
    const x = n.x * s + m.e;
    const y = n.y * s + m.f;
    for (let k = 0; k < list.length; k += 2) {
      const o = balls[list[k]!]!;
      const strength = list[k + 1]!;
      const direction = contactDirection(n, o);
      for (const part of CONTACT_PARTS) {
        ctx.globalAlpha = alphaOf(n) * (followsStrength(part) ? strength : 1);
        blit(ctx, this.sprites.contact(part, n.radius, o.radius, direction, s), x, y);
      }
    }
    ctx.globalAlpha = alphaOf(n);
  }

  // What ball i's picture depends on, and where it reaches.
  private describe(
    ball: RenderBall,
    i: number,
    layout: StageLayout,
    extent: ExtentCanvas,
  ): BallLook {
    const look = this.spare.pop() ?? newLook();
    const v = look.values;
    const t = look.texts;
    const { rects, parts } = look;
    v.length = 0;
    t.length = 0;
    rects.length = 0;
    parts.length = 0;
    const pulse = ball.pulse > PULSE_THRESHOLD ? ball.pulse : 0;
    v.push(ball.x, ball.y, ball.radius, ball.pivotX, ball.pivotY, ball.material);
    v.push(pulse, pulse > 0 && ball.accent ? 1 : 0, redLevel(ball.tear, ball.deleting));
    v.push(ball.focused ? 1 : 0, ball.dim ? 1 : 0);
    if (ball.tear > TORN_ABOVE) {
      v.push(this.animTime, ball.tear, ball.thread, ball.vx, ball.vy);
      tornExtent(tornThreadShape(ball, this.animTime, this.torn), extent, rects);
    } else {
      threadExtent(ball, extent, rects);
    }
    mark(parts, rects, THREAD);
    if (ball.notation) {
      v.push(Math.round(ball.bpm * 10));
      t.push(ball.materialName, ball.note);
    }
    const shades = this.shades[i]!;
    for (let k = 0; k < shades.length; k += 2) {
      const o = this.order[shades[k]!]!;
      v.push(shades[k + 1]!, contactDirection(ball, o), o.radius);
    }
    shadowExtent(ball, extent, rects);
    mark(parts, rects, SHADOW);
    bodyExtent(ball, extent, rects);
    mark(parts, rects, BODY);
    bubbleExtent(ball, layout, extent, rects);
    mark(parts, rects, BUBBLE);
    return look;
  }

  // Older balls first, newer ones over them. An insertion sort into a kept
  // array: at most a dozen records, usually already in order, and no
  // allocation.
  private sortBySeq(records: readonly RenderBall[]): RenderBall[] {
    const order = this.order;
    order.length = records.length;
    for (let i = 0; i < records.length; i++) {
      const ball = records[i]!;
      let j = i;
      while (j > 0 && order[j - 1]!.seq > ball.seq) {
        order[j] = order[j - 1]!;
        j--;
      }
      order[j] = ball;
    }
    return order;
  }
}

// The step of CONTACT_DIRECTIONS nearest to the direction from n to o.
function contactDirection(n: RenderBall, o: RenderBall): number {
  const angle = Math.atan2(o.y - n.y, o.x - n.x);
  const step = Math.round((angle / (2 * Math.PI)) * CONTACT_DIRECTIONS);
  return ((step % CONTACT_DIRECTIONS) + CONTACT_DIRECTIONS) % CONTACT_DIRECTIONS;
}

// The top-left and bottom-right pixels of a canvas.
function corners(width: number, height: number): DeviceRect[] {
  return [
    { x0: 0, y0: 0, x1: 1, y1: 1 },
    { x0: width - 1, y0: height - 1, x1: width, y1: height },
  ];
}

// Labels the rectangles added since the last label with their part.
function mark(parts: number[], rects: readonly DeviceRect[], part: number): void {
  while (parts.length < rects.length) parts.push(part);
}

function sameLook(a: BallLook, b: BallLook): boolean {
  if (a.values.length !== b.values.length || a.texts.length !== b.texts.length) return false;
  for (let i = 0; i < a.values.length; i++) if (!Object.is(a.values[i], b.values[i])) return false;
  for (let i = 0; i < a.texts.length; i++) if (a.texts[i] !== b.texts[i]) return false;
  return true;
}

// A ball hidden by a random silence is drawn this faint: still there, to
// be found again, but too faint to follow by eye.
const DIM_ALPHA = 0.12;

function alphaOf(ball: RenderBall): number {
  return ball.dim ? DIM_ALPHA : 1;
}
