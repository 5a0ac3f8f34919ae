// The settings the stage reads at start and the controls change.
import type { AccentMode } from '../audio/types';

export interface StageSettings {
  material: number; // for new balls
  voicing: number; // for new balls
  showTempo: boolean;
  haptics: boolean;
  musical: boolean;
  measure: number; // beats per bar, 1..12
  accent: AccentMode;
  presets: number[]; // favourite tempos
  pictureDelayMs: number; // the user's trim of the picture against the sound, −300..300
}

// Beats per bar of new schedules: the setting in musical mode, else 4.
export function scheduleMeasure(settings: StageSettings): number {
  if (!settings.musical) return 4;
  return Math.min(Math.max(Math.round(settings.measure), 1), 12);
}
