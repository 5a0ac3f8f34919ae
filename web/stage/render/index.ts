// The stage renderer as the frame loop uses it: renderStage draws one whole
// frame per animation frame on the page's one stage renderer.
import type { RenderBall, StageLayout } from '../types';
import { StageRenderer } from './renderer';

export { StageRenderer } from './renderer';
export { MATERIAL_COLORS, MATERIAL_SURFACES, STAGE_COLORS, type MaterialColors } from './palette';

const stage = new StageRenderer();

/**
 * Draws one frame of the stage in stage pixels (the context's transform
 * maps them to device pixels). showTrash: some ball is being dragged;
 * trashHot: some dragged ball is deleting; dt: seconds since the previous
 * frame.
 */
export function renderStage(
  context: CanvasRenderingContext2D,
  layout: StageLayout,
  records: readonly RenderBall[],
  showTrash: boolean,
  trashHot: boolean,
  dt: number,
): void {
  stage.render(context, layout, records, showTrash, trashHot, dt);
}

/**
 * Forgets the page renderer's clock and contact strengths. The page never
 * needs it; tests use it to draw each scene from a fresh start.
 */
export function resetStageRenderer(): void {
  stage.reset();
}
