// Pointer input on the stage: grabbing, pulling, releasing, stopping and
// deleting balls, and creating one by touching empty space. What a pull
// means is the gesture's decision; this feeds it and acts on its events.
import type { Ball } from './ball';
import { MAX_BALLS, type StageController } from './controller';
import { keepBall, type DeletedBall } from './deleted-ball';
import { snapTempo } from './scales';
import type { Point } from './types';

export const GestureEvent = {
  None: 0,
  Grab: 1,
  Pull: 2,
  Release: 3,
  Start: 4,
  Stop: 5,
  DeleteArm: 6,
  DeleteDisarm: 7,
  Delete: 8,
} as const;

// Upper share of the stage where a press on empty space creates a ball.
export const CREATION_ZONE = 0.55;

export function hitRadius(ballRadius: number): number {
  return Math.max(1.8 * ballRadius, 48);
}

// The first ball (in list order) within reach of p; held balls are skipped
// so a second pointer never takes over a ball another one holds.
export function hitTest(stage: StageController, p: Point): Ball | null {
  // Where the ball is drawn, so that it is grabbed where it is seen.
  const t = stage.displayTime();
  const reach = hitRadius(stage.layout.ballRadius);
  for (const ball of stage.balls) {
    if (ball.dragging) continue;
    const q = stage.ballPosition(ball, t);
    if (Math.hypot(p.x - q.x, p.y - q.y) <= reach) return ball;
  }
  return null;
}

export function onGestureEvent(ball: Ball, code: number, stage: StageController): void {
  switch (code) {
    case GestureEvent.Grab:
      ball.notation = true;
      break;
    case GestureEvent.Release:
      ball.notation = false;
      break;
    case GestureEvent.Start:
      stage.startBall(ball);
      break;
    case GestureEvent.Stop:
      stage.stopBall(ball);
      ball.notation = false;
      break;
    case GestureEvent.DeleteArm:
      ball.deleting = true;
      break;
    case GestureEvent.DeleteDisarm:
      ball.deleting = false;
      break;
    default:
      break;
  }
}

// The page's side of a hold: pointer capture and the body class that fades
// the controls while a ball is held.
export interface PointerPage {
  capture(pointerId: number): void;
  setDragging(on: boolean): void;
}

// Each held ball as it was when grabbed: a ball thrown away was first pulled
// or stopped on its way down, and is brought back as it was before.
const beforeHold = new WeakMap<Ball, DeletedBall>();

export function beginDrag(
  stage: StageController,
  page: PointerPage,
  ball: Ball,
  pointerId: number,
  p: Point,
): void {
  beforeHold.set(ball, keepBall(stage, ball));
  page.capture(pointerId);
  page.setDragging(true);
  // The ball touched last is the one the keys act on.
  stage.select(ball);
  stage.requestFrame();
  ball.pointerId = pointerId;
  ball.dragging = true;
  ball.returning = false;
  ball.deleting = false;
  ball.px = p.x;
  ball.py = p.y;
  const code = ball.gesture.on_down(p.x, p.y);
  onGestureEvent(ball, code, stage);
  stage.syncBall(ball);
}

export function pointerDown(
  stage: StageController,
  page: PointerPage,
  pointerId: number,
  p: Point,
): void {
  if (!stage.ready) return;
  // A press with the id of a hold whose release never came: that hold ends
  // first, as a cancel would have ended it, so no move drives a stale ball.
  if (heldBy(stage, pointerId)) endDrag(stage, page, pointerId);
  if (stage.locked) return;
  // Every accepted press may start the audio device on a user gesture.
  stage.audio.resume().catch(() => {});
  stage.showFocus(false);
  const hit = hitTest(stage, p);
  if (hit) {
    beginDrag(stage, page, hit, pointerId, p);
    return;
  }
  if (p.y < CREATION_ZONE * stage.layout.height && stage.balls.length < MAX_BALLS) {
    const ball = stage.createBall(p.x, p.y - stage.layout.pivotY);
    stage.balls.push(ball);
    beginDrag(stage, page, ball, pointerId, p);
    stage.commitScene();
    stage.hooks.ballAdded?.(ball);
  }
}

function heldBy(stage: StageController, pointerId: number): Ball | undefined {
  return stage.balls.find((b) => b.pointerId === pointerId);
}

export function pointerMove(stage: StageController, pointerId: number, p: Point): void {
  const ball = heldBy(stage, pointerId);
  if (!ball) return;
  stage.requestFrame();
  ball.px = p.x;
  ball.py = p.y;
  const code = ball.gesture.on_move(p.x, p.y);
  onGestureEvent(ball, code, stage);
  stage.syncBall(ball);
}

// Release and cancel alike: a cancelled pointer can start or delete a ball.
export function endDrag(stage: StageController, page: PointerPage, pointerId: number): void {
  const ball = heldBy(stage, pointerId);
  if (!ball) return;
  stage.requestFrame();
  const code = ball.gesture.on_up();
  ball.dragging = false;
  ball.pointerId = null;
  ball.deleting = false;
  page.setDragging(false);
  // What the ball plays is what it shows: a whole tempo, or in musical mode
  // one of the classic scale; the swing's angle follows.
  if (code === GestureEvent.Start) {
    const bpm = ball.gesture.bpm;
    ball.gesture.set_tempo(stage.settings.musical ? snapTempo(bpm) : Math.round(bpm));
  }
  if (code === GestureEvent.Delete) {
    const grabbed = beforeHold.get(ball) ?? keepBall(stage, ball);
    const deleted = { ...grabbed, index: stage.balls.indexOf(ball) };
    stage.deleteBall(ball);
    stage.commitScene();
    stage.hooks.ballRemoved?.(deleted);
    return;
  }
  onGestureEvent(ball, code, stage);
  stage.syncBall(ball);
  if (code === GestureEvent.Start) stage.lastTempo = ball.bpm;
  ball.notation = false;
  stage.commitScene();
  if (!ball.sounding && !ball.returning) {
    ball.returning = true;
    ball.retFrom = { x: ball.px, y: ball.py };
    // The glide is picture only: it runs on the picture's clock.
    ball.retStart = stage.displayTime();
  }
}

// A hold the stage ends itself (a menu restarting, deleting or rebuilding a
// held ball) gives the page back its controls as a release would.
export function watchHolds(stage: StageController, page: PointerPage): void {
  stage.hooks.holdEnded = (anyHeld) => page.setDragging(anyHeld);
}

// A pointer event's position on the stage, in stage pixels.
export function stagePoint(canvas: HTMLCanvasElement, event: PointerEvent): Point {
  const rect = canvas.getBoundingClientRect();
  return { x: event.clientX - rect.left, y: event.clientY - rect.top };
}

// Wires the handlers to the canvas.
export function attachPointer(canvas: HTMLCanvasElement, stage: StageController): void {
  const page: PointerPage = {
    capture: (id) => {
      try {
        canvas.setPointerCapture(id);
      } catch {
        // A pointer that is already gone cannot be captured; its release follows.
      }
    },
    setDragging: (on) => document.body.classList.toggle('dragging', on),
  };
  watchHolds(stage, page);
  canvas.addEventListener('pointerdown', (e) =>
    pointerDown(stage, page, e.pointerId, stagePoint(canvas, e)),
  );
  canvas.addEventListener('pointermove', (e) =>
    pointerMove(stage, e.pointerId, stagePoint(canvas, e)),
  );
  const up = (e: PointerEvent) => endDrag(stage, page, e.pointerId);
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', up);
}
