// The still layer: what lies under every thread and ball and changes only
// with the window, the held ball's tone or the balls' pivots. The
// background, the delete zone while a ball is held, and every ball's tone
// arcs and note label are drawn into one opaque bitmap when one of those
// changes; a frame copies from it wherever something moved.
import { text } from '../../texts/i18n';
import type { Point, RenderBall, StageLayout } from '../types';
import { drawBackground } from './background';
import { drawDeleteZone, type Rect } from './delete-zone';
import { resizeSurface, type Surface, type SurfaceFactory } from './surface';
import {
  ToneLengths,
  drawToneArcs,
  ownArc,
  placeNoteLabel,
  restingDisc,
  thinStrokes,
  type Disc,
  type ThinStrokes,
} from './tone-arcs';

export class StillLayer {
  private surface: Surface | null = null;
  // What the bitmap was drawn from; a frame with the same key reuses it.
  private numbers: number[] = [];
  private strings: string[] = [];
  private readonly nextNumbers: number[] = [];
  private readonly nextStrings: string[] = [];
  private readonly toneLengths = new ToneLengths();
  private thin: ThinStrokes = thinStrokes(1);
  private thinScale = 1;
  // Each ball's label place (null: left out) and resting disc, and what
  // they were placed from: placing walks every label past every disc, so
  // it is done again only when a pivot, a disc, a tone or the stage moved.
  private labels: (Point | null)[] = [];
  private readonly discs: Disc[] = [];
  private labelKey: number[] = [];
  private labelNotes: string[] = [];
  private readonly nextLabelKey: number[] = [];
  private readonly rect: Rect = { x: 0, y: 0, width: 0, height: 0 };

  constructor(private readonly makeSurface: SurfaceFactory) {}

  get canvas(): Surface['canvas'] | null {
    return this.surface?.canvas ?? null;
  }

  /**
   * Brings the layer up to date for a frame; true when it was redrawn, so
   * that the whole stage must be copied from it again.
   */
  update(
    width: number,
    height: number,
    scale: number,
    layout: StageLayout,
    balls: readonly RenderBall[],
    showTrash: boolean,
    trashHot: boolean,
  ): boolean {
    const n = this.nextNumbers;
    const s = this.nextStrings;
    n.length = 0;
    s.length = 0;
    n.push(width, height, scale, layout.width, layout.height, layout.minLength, layout.maxLength);
    n.push(layout.deleteMargin, showTrash ? (trashHot ? 2 : 1) : 0);
    if (showTrash) s.push(text('trash'));
    this.placeLabels(layout, balls);
    balls.forEach((ball, i) => {
      const label = this.labels[i];
      n.push(ball.pivotX, ball.pivotY, ball.toneIndex, ball.showTones ? 1 : 0);
      n.push(label ? label.x : NaN, label ? label.y : NaN);
      s.push(ball.note);
    });
    if (this.surface && sameList(n, this.numbers) && sameList(s, this.strings)) return false;
    [this.numbers, this.strings] = [[...n], [...s]];
    this.draw(width, height, scale, layout, balls, showTrash, trashHot);
    return true;
  }

  private draw(
    width: number,
    height: number,
    scale: number,
    layout: StageLayout,
    balls: readonly RenderBall[],
    showTrash: boolean,
    trashHot: boolean,
  ): void {
    if (!this.surface) this.surface = this.makeSurface(width, height, true);
    else resizeSurface(this.surface, width, height);
    const ctx = this.surface.ctx;
    ctx.setTransform(scale, 0, 0, scale, 0, 0);
    drawBackground(ctx, layout);
    if (showTrash) drawDeleteZone(ctx, layout, trashHot, this.rect);
    const { minLength, maxLength } = layout;
    const lengths = this.toneLengths.of(minLength, maxLength);
    if (scale !== this.thinScale) {
      this.thinScale = scale;
      this.thin = thinStrokes(scale);
    }
    balls.forEach((ball, i) => {
      drawToneArcs(ctx, ball, lengths, minLength, maxLength, this.thin, this.labels[i] ?? null);
    });
  }

  // Every label clear of the balls at rest where there is room on its arc.
  private placeLabels(layout: StageLayout, balls: readonly RenderBall[]): void {
    while (this.discs.length < balls.length) this.discs.push({ x: 0, y: 0, radius: 0 });
    const discs = this.discs.slice(0, balls.length);
    balls.forEach((ball, i) => restingDisc(ball, discs[i]!));
    const key = this.nextLabelKey;
    key.length = 0;
    key.push(layout.width, layout.minLength, layout.maxLength);
    balls.forEach((ball, i) => {
      const disc = discs[i]!;
      key.push(ball.pivotX, ball.pivotY, ball.toneIndex, disc.x, disc.y, disc.radius);
    });
    const sameNotes =
      this.labelNotes.length === balls.length &&
      balls.every((ball, i) => ball.note === this.labelNotes[i]);
    if (sameNotes && sameList(key, this.labelKey)) return;
    this.labelKey = [...key];
    this.labelNotes = balls.map((ball) => ball.note);
    this.labels = balls.map((ball) => {
      const at = { x: 0, y: 0 };
      const own = ownArc(ball, layout.minLength, layout.maxLength);
      const shown = placeNoteLabel(
        ball.pivotX,
        ball.pivotY,
        own,
        layout.width,
        ball.note,
        discs,
        at,
      );
      return shown ? at : null;
    });
  }

  /** Lets the bitmap go; the next frame draws a new one. */
  release(): void {
    if (this.surface) resizeSurface(this.surface, 0, 0);
    this.surface = null;
    this.invalidate();
  }

  /** Forgets the bitmap's contents: the next frame redraws it. */
  invalidate(): void {
    this.numbers = [];
    this.strings = [];
  }
}

function sameList<T>(a: readonly T[], b: readonly T[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (!Object.is(a[i], b[i])) return false;
  return true;
}
