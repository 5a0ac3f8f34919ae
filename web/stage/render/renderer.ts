// One whole frame of the stage, drawn from the frame loop's records.
//
// The renderer keeps two things between frames: an animation clock (only
// the torn thread's sway uses it) and the smoothed contact strengths. It
// never changes a record. Everything else it holds is scratch space reused
// every frame, so drawing a frame allocates nothing but the canvas
// gradients it fills with, the context's transform it reads (and the key of
// a pair in contact).
import type { Point, RenderBall, StageLayout } from '../types';
import { drawBackground } from './background';
import { drawBall } from './ball';
import { drawBubble } from './bubble';
import { contactShows, drawContactShading, updateContact, type ContactStrengths } from './contact';
import { drawDeleteZone, type Rect } from './delete-zone';
import { drawShadow } from './shadow';
import { drawThread } from './thread';
import { ToneLengths, drawToneArcs, thinStrokes, type ThinStrokes } from './tone-arcs';
import { createTornThread, drawTornThread } from './torn-thread';
import { TAU } from './shapes';

const TORN_ABOVE = 0.01; // tear beyond which the thread is drawn torn

export class StageRenderer {
  /** Seconds of frames drawn so far (the sum of their dt). */
  animTime = 0;
  /** Smoothed contact strength per pair, keyed "N:O" (see contact.ts). */
  readonly contactStrength: ContactStrengths = new Map();

  private readonly order: RenderBall[] = [];
  private readonly toneLengths = new ToneLengths();
  private thinScale = 1;
  private thin: ThinStrokes = thinStrokes(1);
  private readonly torn = createTornThread();
  private readonly point: Point = { x: 0, y: 0 };
  private readonly rect: Rect = { x: 0, y: 0, width: 0, height: 0 };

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

    drawBackground(ctx, layout);
    if (showTrash) drawDeleteZone(ctx, layout, trashHot, this.rect);

    // Each pass covers every ball before the next begins, so no thread ever
    // crosses a ball and the bubbles lie over everything.
    const { minLength, maxLength } = layout;
    const lengths = this.toneLengths.of(minLength, maxLength);
    const thin = this.thinFor(ctx);
    for (let i = 0; i < count; i++) {
      drawToneArcs(ctx, balls[i]!, lengths, minLength, maxLength, layout.width, thin, this.point);
    }
    for (let i = 0; i < count; i++) {
      const ball = balls[i]!;
      if (ball.tear > TORN_ABOVE) drawTornThread(ctx, ball, this.animTime, this.torn);
      else drawThread(ctx, ball);
    }
    for (let i = 0; i < count; i++) {
      const ball = balls[i]!;
      drawShadow(ctx, ball.x, ball.y, ball.radius);
    }
    for (let i = 0; i < count; i++) {
      drawBall(ctx, balls[i]!);
      this.shadeContacts(ctx, i, count, dt);
    }
    for (let i = 0; i < count; i++) {
      const ball = balls[i]!;
      if (ball.notation) drawBubble(ctx, ball, layout, this.point);
    }
  }

  // The 1 px arcs' strokes for the device pixels per stage pixel of the
  // context's transform; they change only with the window's pixel ratio.
  private thinFor(ctx: CanvasRenderingContext2D): ThinStrokes {
    const m = ctx.getTransform();
    const scale = Math.sqrt(Math.abs(m.a * m.d - m.b * m.c));
    if (scale !== this.thinScale) {
      this.thinScale = scale;
      this.thin = thinStrokes(scale);
    }
    return this.thin;
  }

  /** Back to the first frame: clock at 0, no contacts. */
  reset(): void {
    this.animTime = 0;
    this.contactStrength.clear();
    this.order.length = 0;
  }

  // Every pair's strength advances every frame, drawn or not; the clip to
  // the shaded ball is set up only when some pair shows.
  private shadeContacts(ctx: CanvasRenderingContext2D, index: number, count: number, dt: number) {
    const balls = this.order;
    const n = balls[index]!;
    let clipped = false;
    for (let j = 0; j < count; j++) {
      if (j === index) continue;
      const o = balls[j]!;
      const m = updateContact(this.contactStrength, n, o, dt);
      if (!contactShows(m, n, o)) continue;
      if (!clipped) {
        ctx.save();
        ctx.beginPath();
        ctx.arc(n.x, n.y, n.radius, 0, TAU);
        ctx.clip();
        clipped = true;
      }
      drawContactShading(ctx, n, o, m);
    }
    if (clipped) ctx.restore();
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
