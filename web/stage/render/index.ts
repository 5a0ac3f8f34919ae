// The stage renderer as the frame loop uses it: renderStage draws a frame
// on the page's one stage renderer.
import type { RenderBall, StageLayout } from '../types';
import { StageRenderer } from './renderer';

export { StageRenderer } from './renderer';
export { MATERIAL_COLORS, MATERIAL_SURFACES, STAGE_COLORS, type MaterialColors } from './palette';

const stage = new StageRenderer();

/**
 * Draws one frame of the stage in stage pixels (the context's transform
 * maps them to device pixels). showTrash: some ball is being dragged;
 * trashHot: some dragged ball is deleting; dt: seconds since the previous
 * frame. Returns whether the picture still changes by itself (a contact
 * shading fading, a torn thread swaying), so that another frame is due.
 */
export function renderStage(
  context: CanvasRenderingContext2D,
  layout: StageLayout,
  records: readonly RenderBall[],
  showTrash: boolean,
  trashHot: boolean,
  dt: number,
): boolean {
  stage.render(context, layout, records, showTrash, trashHot, dt);
  return stage.animating;
}

/** While the stage stands still, the renderer keeps nothing but the canvas. */
export function releaseStageCaches(): void {
  stage.releaseCaches();
}

/** The next frame is drawn whole: the canvas was resized and so cleared. */
export function invalidateStage(): void {
  stage.invalidate();
}

/**
 * Forgets the page renderer's clock and contact strengths. The page never
 * needs it; tests use it to draw each scene from a fresh start.
 */
export function resetStageRenderer(): void {
  stage.reset();
}
