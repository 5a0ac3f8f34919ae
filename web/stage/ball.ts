// The runtime record of one pendulum and the core objects it owns.
import type { WasmGesture, WasmMotion, WasmSchedule } from '../core';
import type { Point } from './types';

export interface Ball {
  pivot: Point; // y is always the layout's pivotY
  anchor: Point; // rest position, read from the gesture
  thread: number;
  bpm: number;
  gesture: WasmGesture;
  sounding: boolean; // swinging, with a schedule registered for sound
  dragging: boolean; // held by a pointer
  returning: boolean; // gliding back to its anchor after a silent release
  deleting: boolean; // held over the delete zone
  tear: number; // the gesture's delete proximity
  motion: WasmMotion | null;
  schedule: WasmSchedule | null;
  pointerId: number | null;
  px: number; // last pointer position while held
  py: number;
  notation: boolean; // show the tempo bubble
  retFrom: Point;
  retStart: number;
  start: number; // stage time of beat 0 of the current run
  startOrder: number; // when it was started, among all starts (see lead.ts)
  material: number;
  note: number | null; // fixed tone, or null for Auto
  offsetBeats: number;
  voicing: number;
  homeAngle: number;
  lastBeatIndex: number;
  seq: number;
  vx: number;
  vy: number;
  lastX: number;
  lastY: number;
}

// The slowest tempo there is: the one a ball hanging straight down has.
const FLOOR_TEMPO = 1;

/**
 * A ball at rest that was never pulled, or was pulled straight down, has no
 * tempo of its own yet: the floor tempo it holds is not one it would play.
 * It shows none ("—") rather than "1 BPM".
 */
export function hasNoTempo(ball: Pick<Ball, 'sounding' | 'bpm'>): boolean {
  return !ball.sounding && !(ball.bpm > FLOOR_TEMPO);
}

// An edit from the Scene tab: one field at a time.
export interface BallChange {
  material?: number;
  voicing?: number;
  note?: number | null;
  offset?: number;
  bpm?: number;
}
