// What the keys do to the balls. Each change goes through the same
// operation as the pointer or the Scene tab, so a ball changed by key
// keeps its rhythm and is stored exactly as it would be there.
import type { Ball } from './ball';
import { MAX_BALLS, type StageController } from './controller';
import { keepBall, type DeletedBall } from './deleted-ball';
import { snapTempo } from './scales';
import { freeSpaceCentre, neighbour } from './selection';
import { stepTempo, stepTone } from './steps';

/** The tempo of a ball added by key before the user has given any. */
export const FIRST_KEY_TEMPO = 60;

/** Selects the ball next to the selected one by position; null with no ball. */
export function selectNeighbour(stage: StageController, step: 1 | -1): Ball | null {
  const entries = stage.balls.map((b) => ({ seq: b.seq, x: b.pivot.x }));
  const seq = neighbour(entries, stage.selectedBall()?.seq ?? null, step);
  const ball = stage.balls.find((b) => b.seq === seq) ?? null;
  stage.select(ball);
  return ball;
}

// The ball a key changes. With none selected the key only selects the
// leftmost ball: its ring then shows what the next press will change.
function target(stage: StageController): { ball: Ball; fresh: boolean } | null {
  const selected = stage.selectedBall();
  if (selected) return { ball: selected, fresh: false };
  const first = selectNeighbour(stage, 1);
  return first ? { ball: first, fresh: true } : null;
}

/** Steps the selected ball's tempo (see stepTempo); the ball acted on, or null. */
export function stepSelectedTempo(
  stage: StageController,
  direction: 1 | -1,
  big: boolean,
  store = true,
): Ball | null {
  const t = target(stage);
  if (!t || t.fresh) return t?.ball ?? null;
  const { ball } = t;
  const bpm = stepTempo(ball.bpm, direction, big, stage.settings.musical);
  if (bpm !== ball.bpm) stage.editBall(stage.balls.indexOf(ball), { bpm }, store);
  return ball;
}

/** Steps the selected ball's tone one place along the scale; the ball, or null. */
export function stepSelectedTone(
  stage: StageController,
  direction: 1 | -1,
  store = true,
): Ball | null {
  const t = target(stage);
  if (!t || t.fresh) return t?.ball ?? null;
  const { ball } = t;
  const tone = stage.toneIndexOf(ball);
  const next = stepTone(tone, direction);
  if (next !== tone) stage.editBall(stage.balls.indexOf(ball), { note: next }, store);
  return ball;
}

/** Whether a ball went, and which one is selected now. */
export interface Removal {
  removed: boolean; // false: none was selected, and the key only selected one
  selected: Ball | null;
  deleted?: DeletedBall; // what it takes to bring the removed ball back
}

/**
 * Removes the selected ball and stores the scene, as a throw into the
 * delete zone does. Its neighbour on the right (or, at the right end, on
 * the left) becomes the selected one, so that Delete pressed again goes on.
 */
export function removeSelected(stage: StageController): Removal {
  const t = target(stage);
  if (!t || t.fresh) return { removed: false, selected: t?.ball ?? null };
  const { ball } = t;
  const order = [...stage.balls].sort((a, b) => a.pivot.x - b.pivot.x || a.seq - b.seq);
  const at = order.indexOf(ball);
  const next = order[at + 1] ?? order[at - 1] ?? null;
  const deleted = keepBall(stage, ball);
  stage.deleteBall(ball);
  stage.commitScene();
  stage.select(next);
  return { removed: true, selected: next, deleted };
}

/**
 * Adds a ball in the middle of the widest free space on the rail, on the
 * thread of the ball at first start, swinging at the last tempo the user
 * gave a ball (on the classic scale in musical mode), its beat 0 on the
 * next beat of the lead ball when one sounds, so that it joins the grid.
 * It becomes the selected ball and the scene is stored. Null when the
 * stage is full.
 */
export function addBallByKey(stage: StageController): Ball | null {
  if (stage.balls.length >= MAX_BALLS) return null;
  const l = stage.layout;
  const x = freeSpaceCentre(
    stage.balls.map((b) => b.pivot.x),
    l.width,
    l.ballRadius,
  );
  const joins = stage.nextLeadBeat();
  const ball = stage.createBall(x, l.initialLength);
  stage.balls.push(ball);
  const tempo = stage.lastTempo ?? FIRST_KEY_TEMPO;
  ball.gesture.set_tempo(stage.settings.musical ? snapTempo(tempo) : tempo);
  stage.syncBall(ball);
  stage.startBall(ball, joins ?? undefined);
  stage.select(ball);
  stage.commitScene();
  return ball;
}
