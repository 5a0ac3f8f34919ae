// What the keys do to the balls. Each change goes through the same
// operation as the pointer or the Scene tab, so a ball changed by key
// keeps its rhythm and is stored exactly as it would be there.
import { ballHasNoTempo, type Ball } from '../scene/ball';
import type { DeletedBall } from '../scene/deleted-ball';
import { freeSpaceCentre, neighbour } from '../scene/selection';
import { snapTempo } from './scales';
import type { Stage } from './stage';
import { stepTempo, stepTone } from './steps';

/** The tempo of a ball added by key before the user has given any. */
export const FIRST_KEY_TEMPO = 60;

/** Selects the ball next to the selected one by position; null with no ball. */
export function selectNeighbour(stage: Stage, step: 1 | -1): Ball | null {
  const { scene } = stage;
  const entries = scene.balls.map((b) => ({ seq: b.seq, x: b.music.pivot.x }));
  const seq = neighbour(entries, scene.selected()?.seq ?? null, step);
  const ball = scene.balls.find((b) => b.seq === seq) ?? null;
  scene.select(ball);
  return ball;
}

// The ball a key changes: the selected one; with none selected, the lead
// ball (or the leftmost when none sounds), which the key selects and acts
// on at once, so that no key is lost.
function target(stage: Stage): Ball | null {
  const { scene } = stage;
  const selected = scene.selected();
  if (selected) return selected;
  const lead = scene.lead();
  if (lead) {
    scene.select(lead);
    return lead;
  }
  return selectNeighbour(stage, 1);
}

// The tempo a new or resting ball takes from a key: the last one the user
// gave a ball (on the classic scale in musical mode), as N does.
function keyTempo(stage: Stage): number {
  const tempo = stage.scene.lastTempo ?? FIRST_KEY_TEMPO;
  return stage.scene.settings.musical ? snapTempo(tempo) : tempo;
}

/**
 * Steps the target ball's tempo (see stepTempo). A ball at rest starts
 * swinging at the tempo it then shows, on the next beat of the lead ball,
 * never hanging tilted in silence; one that never had a tempo starts at
 * the tempo N gives. Returns the ball acted on, or null.
 */
export function stepSelectedTempo(stage: Stage, direction: 1 | -1, big: boolean): Ball | null {
  const ball = target(stage);
  if (!ball) return null;
  const { scene, playback } = stage;
  const musical = scene.settings.musical;
  if (ball.play.sounding) {
    const bpm = stepTempo(ball.music.bpm, direction, big, musical);
    if (bpm !== ball.music.bpm) scene.edit(ball, { bpm });
    return ball;
  }
  const bpm = ballHasNoTempo(ball)
    ? keyTempo(stage)
    : stepTempo(ball.music.bpm, direction, big, musical);
  scene.group(() => {
    scene.edit(ball, { bpm });
    playback.start(ball, playback.nextLeadBeat());
  });
  return ball;
}

/** Steps the target ball's tone one place along the scale; the ball, or null. */
export function stepSelectedTone(stage: Stage, direction: 1 | -1): Ball | null {
  const ball = target(stage);
  if (!ball) return null;
  const tone = stage.scene.toneIndexOf(ball);
  const next = stepTone(tone, direction);
  if (next !== tone) stage.scene.edit(ball, { note: next });
  return ball;
}

/** Whether a ball went, and which one is selected now. */
export interface Removal {
  removed: boolean; // false: there was no ball
  selected: Ball | null;
  deleted?: DeletedBall; // what it takes to bring the removed ball back
}

/**
 * Removes the target ball, as a throw into the delete zone does. Its
 * neighbour on the right (or, at the right end, on the left) becomes the
 * selected one, so that Delete pressed again goes on.
 */
export function removeSelected(stage: Stage): Removal {
  const { scene } = stage;
  const ball = target(stage);
  if (!ball) return { removed: false, selected: null };
  const order = [...scene.balls].sort((a, b) => a.music.pivot.x - b.music.pivot.x || a.seq - b.seq);
  const at = order.indexOf(ball);
  const next = order[at + 1] ?? order[at - 1] ?? null;
  const deleted = scene.remove(ball) ?? undefined;
  scene.select(next);
  return { removed: true, selected: next, ...(deleted && { deleted }) };
}

/**
 * Adds a ball in the middle of the widest free space on the rail, on the
 * thread of the ball at first start, swinging at the last tempo the user
 * gave a ball, its beat 0 on the next beat of the lead ball when one
 * sounds, so that it joins the grid. It becomes the selected ball. Null
 * when the stage is full.
 */
export function addBallByKey(stage: Stage): Ball | null {
  const { scene, playback } = stage;
  if (scene.full) return null;
  const l = scene.layout;
  const x = freeSpaceCentre(
    scene.balls.map((b) => b.music.pivot.x),
    l.width,
    l.ballRadius,
  );
  return scene.group(() => {
    const joins = playback.nextLeadBeat();
    const ball = scene.create(x, l.initialLength);
    scene.add(ball);
    scene.edit(ball, { bpm: keyTempo(stage) });
    playback.start(ball, joins);
    scene.select(ball);
    return ball;
  });
}

/**
 * One tempo for every ball (a tempo of the classic scale chosen in the
 * Tempos tab), snapped in musical mode; each sounding ball hears it at
 * once. Returns the tempo, or null with no ball.
 */
export function tempoForAll(stage: Stage, bpm: number): number | null {
  const { scene } = stage;
  if (scene.balls.length === 0) return null;
  const tempo = Math.min(Math.max(bpm, 1), 300);
  scene.group(() => {
    for (const ball of scene.balls) scene.edit(ball, { bpm: tempo });
  });
  return scene.balls[0]!.music.bpm;
}

/**
 * Tap tempo: the lead ball takes the tapped tempo (on the classic scale in
 * musical mode) and every other sounding ball is scaled by the same
 * factor, so a polyrhythm keeps its ratios (each within 1..300). With no
 * ball sounding every ball takes the tapped tempo. Returns the lead's new
 * tempo, or null with no ball.
 */
export function tapTempo(stage: Stage, bpm: number): number | null {
  const { scene } = stage;
  if (scene.balls.length === 0) return null;
  let tempo = Math.min(Math.max(bpm, 1), 300);
  if (scene.settings.musical) tempo = snapTempo(tempo);
  const lead = scene.lead();
  return scene.group(() => {
    if (!lead) {
      for (const ball of scene.balls) scene.edit(ball, { bpm: tempo });
      return tempo;
    }
    const factor = tempo / lead.music.bpm;
    for (const ball of scene.balls) {
      if (!ball.play.sounding) continue;
      const scaled = ball === lead ? tempo : Math.min(Math.max(ball.music.bpm * factor, 1), 300);
      scene.edit(ball, { bpm: scaled }, { snap: ball === lead });
    }
    return lead.music.bpm;
  });
}
