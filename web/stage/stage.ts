// The stage's three owners, as the pointer and the keys reach them: the
// scene model (the balls), playback (what sounds) and the frame loop (the
// picture). app.ts makes them and hands this record on.
import type { Playback } from '../playback/playback';
import type { SceneModel } from '../scene/model';
import type { FrameLoop } from './frame-loop';
import type { StageSettings } from './settings';

export interface Stage {
  readonly scene: SceneModel;
  readonly playback: Playback;
  readonly frames: FrameLoop;
  // What they read of the user's settings, one record for all.
  readonly settings: StageSettings;
}
