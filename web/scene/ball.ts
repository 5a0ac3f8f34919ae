// The record of one pendulum, split by who owns each part. Every part is
// changed only by its owner; everyone else reads it and asks the owner
// through its operations:
// - `music`, what is stored (tempo, tone, instrument, chord, entry, place)
//   and the gesture that holds its geometry: the scene model;
// - `play`, what sounds (its core motion and schedule): playback;
// - `hold`, what the pointer holds: the pointer;
// - `picture`, what only the frames need (the glide back, the pulse): the
//   frame loop.
import type { WasmGesture, WasmMotion, WasmSchedule } from '../core';
import type { Point } from '../stage/types';

export interface BallMusic {
  pivot: Point; // y is always the layout's pivotY
  anchor: Point; // rest position, read from the gesture
  thread: number;
  bpm: number;
  homeAngle: number;
  tear: number; // the gesture's delete proximity
  material: number;
  note: number | null; // fixed tone, or null for Auto
  offsetBeats: number;
  voicing: number;
  // Whether it sounds, as stored; playback marks it when it starts or stops
  // the ball. `startOrder` grows with every start (see lead.ts).
  playing: boolean;
  startOrder: number;
}

export interface BallPlay {
  sounding: boolean; // swinging, with a schedule registered for sound
  motion: WasmMotion | null;
  schedule: WasmSchedule | null;
  start: number; // stage time of beat 0 of the current run
}

export interface BallHold {
  dragging: boolean; // held by a pointer
  pointerId: number | null;
  px: number; // last pointer position while held
  py: number;
  deleting: boolean; // held over the delete zone
  notation: boolean; // show the tempo bubble
}

export interface BallPicture {
  returning: boolean; // gliding back to its anchor after a silent release
  retFrom: Point;
  retStart: number;
  lastBeatIndex: number;
  vx: number;
  vy: number;
  lastX: number;
  lastY: number;
}

export interface Ball {
  readonly seq: number;
  readonly gesture: WasmGesture;
  readonly music: Readonly<BallMusic>;
  readonly play: Readonly<BallPlay>;
  readonly hold: Readonly<BallHold>;
  readonly picture: Readonly<BallPicture>;
}

// The owners' own handles on their parts. Each is imported only by the
// module that owns that part.
export interface OwnedBall {
  seq: number;
  gesture: WasmGesture;
  music: BallMusic;
  play: BallPlay;
  hold: BallHold;
  picture: BallPicture;
}

export const owned = (ball: Ball): OwnedBall => ball as OwnedBall;

// The slowest tempo there is: the one a ball hanging straight down has.
const FLOOR_TEMPO = 1;

/**
 * A ball at rest that was never pulled, or was pulled straight down, has no
 * tempo of its own yet: the floor tempo it holds is not one it would play.
 * It shows none ("—") rather than "1 BPM".
 */
export function hasNoTempo(ball: { sounding: boolean; bpm: number }): boolean {
  return !ball.sounding && !(ball.bpm > FLOOR_TEMPO);
}

/** hasNoTempo of a ball record. */
export function ballHasNoTempo(ball: Ball): boolean {
  return hasNoTempo({ sounding: ball.play.sounding, bpm: ball.music.bpm });
}

// An edit from the Scene tab, a key or practice: one field or a few.
export interface BallChange {
  material?: number;
  voicing?: number;
  note?: number | null;
  offset?: number;
  bpm?: number;
}
