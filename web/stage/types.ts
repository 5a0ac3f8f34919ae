// Records the stage shares between its controller, pointer handling and
// renderer.

// The stage geometry, from the window's inner size in CSS pixels.
export interface StageLayout {
  width: number;
  height: number;
  pivotY: number; // the pivots lie just above the top edge
  initialLength: number; // thread of the ball placed at first start
  minLength: number;
  maxLength: number;
  deleteMargin: number; // height of the delete zone at the bottom
  ballRadius: number;
  stopDistance: number;
}

export interface Point {
  x: number;
  y: number;
}

// One ball as the renderer draws it in one frame (field order as built).
export interface RenderBall {
  x: number;
  y: number;
  radius: number;
  pivotX: number;
  pivotY: number;
  thread: number;
  notation: boolean; // draw the tempo bubble
  bpm: number; // as the bubble shows it: whole while pulled, else as it plays
  pulse: number; // 0..1, 1 on a beat
  accent: boolean;
  deleting: boolean;
  tear: number; // 0..1, how far the thread has let go
  material: number;
  note: string; // note name
  materialName: string;
  seq: number;
  vx: number; // px/s
  vy: number;
  toneIndex: number;
  showTones: boolean; // draw all 26 tone arcs
  focused: boolean; // the keys act on it: draw its focus ring
  dim: boolean; // hidden by a random silence: drawn faint
}
