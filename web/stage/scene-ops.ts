// Opening a whole scene on the stage: a set, a scheme or the stored scene,
// and starting what it holds as playing.
import type { Ball } from '../scene/ball';
import type { SceneBall } from '../storage';
import type { Stage } from './stage';

// Replaces every ball by the list. Only the balls stored as playing start,
// unless `startAll` (a set or scheme being opened) starts them all, on one
// beat 0.
export function applyScene(stage: Stage, list: readonly SceneBall[], startAll = true): void {
  const { scene, playback } = stage;
  scene.group(() => {
    const placed = scene.replace(list);
    playback.startAll(startAll ? placed : placed.filter((b) => b.music.playing));
  });
}

// Replaces every ball by the list and starts none of them; returns the
// balls stored as playing, for the caller to start.
export function placeScene(stage: Stage, list: readonly SceneBall[]): Ball[] {
  return stage.scene.replace(list).filter((b) => b.music.playing);
}

// Starts the balls a stored scene holds as playing, some time after they
// were placed: those the player has meanwhile taken, deleted or started
// are left as they are now. `startAll` starts them together (a count-in
// first, where the caller has one).
export function startPlaced(
  stage: Stage,
  balls: readonly Ball[],
  startAll: (balls: readonly Ball[]) => void = (list) => stage.playback.startAll(list),
): void {
  const { scene } = stage;
  const untouched = balls.filter(
    (b) =>
      scene.balls.includes(b) &&
      b.music.playing &&
      !b.play.sounding &&
      !b.hold.dragging &&
      !b.picture.returning,
  );
  scene.group(() => {
    startAll(untouched);
    // Those left alone no longer play as the stored scene said.
    for (const b of balls) if (b.music.playing && !b.play.sounding) scene.setPlaying(b, false);
  });
}

/**
 * The last scene cleared back on the stage (see the scene model); the balls
 * that swung swing again together, as an opened set starts. Null when none
 * is kept or its balls do not fit beside those placed since.
 */
export function restoreCleared(stage: Stage): Ball[] | null {
  const { scene, playback } = stage;
  return scene.group(() => {
    const back = scene.restoreCleared();
    if (back) playback.startAll(back.filter((b) => b.music.playing));
    return back;
  });
}

/**
 * The last ball deleted back on the stage as it was (see the scene model);
 * one that swung swings again, on the next beat of the lead, so that it
 * rejoins the grid. Null when none is kept or the stage is full.
 */
export function restoreDeleted(stage: Stage): Ball | null {
  const { scene, playback } = stage;
  return scene.group(() => {
    const back = scene.restoreDeleted();
    if (back?.music.playing) playback.start(back, playback.nextLeadBeat());
    return back;
  });
}
