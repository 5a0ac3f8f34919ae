// The stage background: a dark vertical gradient over the whole stage.
import type { StageLayout } from '../types';
import { STAGE_COLORS } from './palette';

export function drawBackground(ctx: CanvasRenderingContext2D, layout: StageLayout): void {
  const gradient = ctx.createLinearGradient(0, 0, 0, layout.height);
  gradient.addColorStop(0, STAGE_COLORS.backgroundTop);
  gradient.addColorStop(1, STAGE_COLORS.backgroundBottom);
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, layout.width, layout.height);
}
