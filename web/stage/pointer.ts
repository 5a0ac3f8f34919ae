// Pointer input on the stage: grabbing, pulling, releasing, stopping and
// deleting balls, and creating one by touching empty space. What a pull
// means is the gesture's decision; this feeds it (through the scene model)
// and acts on its events. The pointer owns each ball's hold.
import { owned, type Ball, type BallHold } from '../scene/ball';
import { keepBall, type DeletedBall } from '../scene/deleted-ball';
import { Emitter } from '../scene/emitter';
import { snapTempo } from './scales';
import type { Stage } from './stage';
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

// The page's side of a hold: pointer capture and the body class that fades
// the controls while a ball is held.
export interface PointerPage {
  capture(pointerId: number): void;
  setDragging(on: boolean): void;
}

// What the pointer tells beside the scene's own events: the user added a
// ball with a press, or threw one away.
export interface PointerEvents {
  ballAdded: { ball: Ball };
  ballThrown: { deleted: DeletedBall };
}

const hold = (ball: Ball): BallHold => owned(ball).hold;

// The first ball (in list order) within reach of p; held balls are skipped
// so a second pointer never takes over a ball another one holds.
export function hitTest(stage: Stage, p: Point): Ball | null {
  // Where the ball is drawn, so that it is grabbed where it is seen.
  const t = stage.frames.displayTime();
  const reach = hitRadius(stage.scene.layout.ballRadius);
  for (const ball of stage.scene.balls) {
    if (ball.hold.dragging) continue;
    const q = stage.frames.position(ball, t);
    if (Math.hypot(p.x - q.x, p.y - q.y) <= reach) return ball;
  }
  return null;
}

export class Pointer {
  readonly events = new Emitter<PointerEvents>();
  // Each held ball as it was when grabbed: a ball thrown away was first
  // pulled or stopped on its way down, and is brought back as it was before.
  readonly #beforeHold = new WeakMap<Ball, DeletedBall>();

  constructor(
    readonly stage: Stage,
    readonly page: PointerPage,
  ) {
    const { scene } = stage;
    // A hold ended by the stage (a ball deleted, rebuilt or restarted by a
    // key or the sheet) gives the page back its controls as a release would.
    scene.events.on('removed', ({ ball }) => this.endHold(ball));
    scene.events.on('moved', ({ ball }) => this.endHold(ball));
    scene.events.on('edited', ({ ball, before }) => {
      if (ball.music.thread !== before.thread) this.endHold(ball);
    });
    stage.playback.events.on('started', ({ ball }) => {
      if (ball.hold.pointerId !== null) this.endHold(ball);
    });
  }

  // A hold ended by the stage, not by its pointer: the pointer's later
  // moves find no ball, and the page drops its held look once none is held.
  endHold(ball: Ball): void {
    const h = hold(ball);
    if (!h.dragging && h.pointerId === null) return;
    h.dragging = false;
    h.deleting = false;
    h.pointerId = null;
    this.page.setDragging(this.stage.scene.balls.some((b) => b !== ball && b.hold.dragging));
  }

  #heldBy(pointerId: number): Ball | undefined {
    return this.stage.scene.balls.find((b) => b.hold.pointerId === pointerId);
  }

  #begin(ball: Ball, pointerId: number, p: Point): void {
    const { scene, frames } = this.stage;
    this.#beforeHold.set(ball, keepBall(ball, scene.layout));
    this.page.capture(pointerId);
    this.page.setDragging(true);
    // The ball touched last is the one the keys act on.
    scene.select(ball);
    const h = hold(ball);
    h.pointerId = pointerId;
    h.dragging = true;
    h.deleting = false;
    h.px = p.x;
    h.py = p.y;
    frames.stopGlide(ball);
    this.#act(
      ball,
      scene.pull(ball, (g) => g.on_down(p.x, p.y)),
    );
  }

  #act(ball: Ball, code: number): void {
    const h = hold(ball);
    switch (code) {
      case GestureEvent.Grab:
        h.notation = true;
        break;
      case GestureEvent.Release:
        h.notation = false;
        break;
      case GestureEvent.Stop:
        h.notation = false;
        break;
      case GestureEvent.DeleteArm:
        h.deleting = true;
        break;
      case GestureEvent.DeleteDisarm:
        h.deleting = false;
        break;
      default:
        break;
    }
    // A swinging ball pulled sideways or down past its stop no longer sounds.
    if (ball.play.sounding && !ball.gesture.sounding) this.stage.playback.stop(ball);
  }

  down(pointerId: number, p: Point): void {
    const { scene, playback, frames } = this.stage;
    if (!scene.ready) return;
    // A press with the id of a hold whose release never came: that hold ends
    // first, as a cancel would have ended it, so no move drives a stale ball.
    if (this.#heldBy(pointerId)) this.up(pointerId);
    if (scene.locked) return;
    // Every accepted press may start the audio device on a user gesture.
    playback.wake();
    frames.showFocus(false);
    const hit = hitTest(this.stage, p);
    if (hit) {
      this.#begin(hit, pointerId, p);
      return;
    }
    if (p.y < CREATION_ZONE * scene.layout.height && !scene.full) {
      const ball = scene.create(p.x, p.y - scene.layout.pivotY);
      scene.add(ball);
      this.#begin(ball, pointerId, p);
      this.events.emit('ballAdded', { ball });
    }
  }

  move(pointerId: number, p: Point): void {
    const ball = this.#heldBy(pointerId);
    if (!ball) return;
    const h = hold(ball);
    h.px = p.x;
    h.py = p.y;
    this.#act(
      ball,
      this.stage.scene.pull(ball, (g) => g.on_move(p.x, p.y)),
    );
  }

  // Release and cancel alike: a cancelled pointer can start or delete a ball.
  up(pointerId: number): void {
    const ball = this.#heldBy(pointerId);
    if (!ball) return;
    const { scene, playback, frames } = this.stage;
    const h = hold(ball);
    const code = scene.pull(ball, (g) => g.on_up());
    h.dragging = false;
    h.pointerId = null;
    h.deleting = false;
    this.page.setDragging(scene.balls.some((b) => b.hold.dragging));
    if (code === GestureEvent.Delete) {
      const grabbed = this.#beforeHold.get(ball) ?? keepBall(ball, scene.layout);
      const deleted = scene.remove(ball, grabbed);
      if (deleted) this.events.emit('ballThrown', { deleted });
      return;
    }
    this.#act(ball, code);
    if (code === GestureEvent.Start) {
      // What the ball plays is what it shows: a whole tempo, or in musical
      // mode one of the classic scale; the swing's angle follows.
      const bpm = ball.music.bpm;
      scene.edit(ball, { bpm: scene.settings.musical ? snapTempo(bpm) : Math.round(bpm) });
      playback.start(ball);
    }
    h.notation = false;
    // A pull is stored once, when it is let go.
    scene.store();
    if (!ball.play.sounding && !ball.picture.returning)
      frames.glideHome(ball, { x: h.px, y: h.py });
  }

  // Wires the handlers to the canvas.
  attach(canvas: HTMLCanvasElement): void {
    canvas.addEventListener('pointerdown', (e) => this.down(e.pointerId, stagePoint(canvas, e)));
    canvas.addEventListener('pointermove', (e) => this.move(e.pointerId, stagePoint(canvas, e)));
    const up = (e: PointerEvent): void => this.up(e.pointerId);
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
  }
}

// A pointer event's position on the stage, in stage pixels.
export function stagePoint(canvas: HTMLCanvasElement, event: PointerEvent): Point {
  const rect = canvas.getBoundingClientRect();
  return { x: event.clientX - rect.left, y: event.clientY - rect.top };
}

/** The page's own pointer page: capture on the canvas, the body's held look. */
export function canvasPage(canvas: HTMLCanvasElement, doc: Document = document): PointerPage {
  return {
    capture: (id) => {
      try {
        canvas.setPointerCapture(id);
      } catch {
        // A pointer that is already gone cannot be captured; its release follows.
      }
    },
    setDragging: (on) => doc.body.classList.toggle('dragging', on),
  };
}
