// The frame loop: what only the picture needs. It reads the picture's clock
// (the audio clock as heard: behind it by the sound's own wait, and moved by
// the user's picture delay), places every ball, glides a released ball back
// to rest, rings the pulse on each beat, and hands one drawing record per
// ball to the renderer. Frames run while something moves and stop when all
// is still: a still stage costs nothing.
import type { Ball } from '../scene/ball';
import { owned } from '../scene/ball';
import { Emitter } from '../scene/emitter';
import type { SceneModel } from '../scene/model';
import type { Playback } from '../playback/playback';
import { materialName, noteName } from '../texts/i18n';
import { clampOutputLatency, displayedTime, SmoothClock } from './display-clock';
import { beatPulse, frameInterval, RETURN_DURATION, returnPosition } from './motion-math';
import type { Point, RenderBall, StageLayout } from './types';

const INFO_INTERVAL_MS = 100;
const VIBRATION_MS = 12;

// The page's side of drawing.
export interface FrameOutput {
  // Draws a frame; true when its picture still changes by itself (a
  // shading fading, a torn thread swaying), so that another is due.
  render(records: RenderBall[], showTrash: boolean, trashHot: boolean, dt: number): boolean | void;
  // Calls `draw` at the next animation frame.
  requestFrame(draw: (nowMs: number) => void): void;
  // The stage stood still after its last frame: no frame comes until
  // something changes.
  stageStill?(): void;
  vibrate?(ms: number): void;
}

export interface FrameSettings {
  showTempo: boolean;
  haptics: boolean;
  pictureDelayMs: number;
}

export interface FrameEvents {
  // After a frame: the ball count it showed.
  drawn: { count: number };
  // The ball info is due again: at most every 100 ms while frames run, and
  // once when the stage comes to rest.
  info: Record<string, never>;
}

// What the picture reads as the audio clock: the engine's own, unless a
// benchmark drives frames on a clock of its own.
export type AudioClock = () => number;

export class FrameLoop {
  readonly events = new Emitter<FrameEvents>();
  /** Seconds the sound waits in the sound server after the audio clock, as the host reports it. */
  outputLatency = 0;
  /** The selected ball wears its focus ring: a key was used since the last press on the stage. */
  focusShown = false;
  #clock = new SmoothClock();
  #previousMs = 0;
  #lastInfoMs = -Infinity;
  #pending = false;
  #pictureMoving = false;

  constructor(
    readonly scene: SceneModel,
    readonly playback: Playback,
    readonly settings: FrameSettings,
    private readonly output: FrameOutput | null = null,
    private readonly audioNow: AudioClock = () => playback.audio.now(),
    // Whether a ball is drawn faint at picture time t (hidden by a random silence).
    private readonly dimmed: (ball: Ball, t: number) => boolean = () => false,
  ) {
    // Whatever changes the stage asks for a frame.
    const frame = (): void => this.requestFrame();
    for (const type of [
      'added',
      'removed',
      'edited',
      'pulled',
      'moved',
      'playing',
      'selected',
    ] as const) {
      scene.events.on(type, frame);
    }
    scene.events.on('selected', () => this.events.emit('info', {}));
    playback.events.on('stopped', frame);
    playback.events.on('started', frame);
    playback.events.on('woke', frame);
    playback.events.on('paused', ({ paused, pausedFor }) => {
      // A glide under way goes on from where the pause caught it.
      if (!paused) for (const ball of scene.balls) owned(ball).picture.retStart += pausedFor;
      frame();
    });
  }

  /**
   * The stage time the picture shows at `nowMs`: what is heard then. Balls
   * are drawn, hit and glide on it; beats are scheduled on the stage time.
   */
  displayTime(nowMs: number = performance.now()): number {
    const p = this.playback;
    const t = p.paused ? p.stageTime() : this.#clock.peek(this.audioNow(), nowMs);
    return displayedTime(t, this.outputLatency, this.settings.pictureDelayMs);
  }

  setOutputLatency(seconds: unknown): void {
    this.outputLatency = clampOutputLatency(seconds);
    this.requestFrame();
  }

  // Like the browser's focus outline, the ring shows only for the keyboard:
  // a key turns it on, a press on the stage turns it off again.
  showFocus(on: boolean): void {
    if (on === this.focusShown) return;
    this.focusShown = on;
    this.requestFrame();
  }

  /** A ball let go without sounding glides from `from` back to its rest. */
  glideHome(ball: Ball, from: Point): void {
    const p = owned(ball).picture;
    p.returning = true;
    p.retFrom = { ...from };
    // The glide is picture only: it runs on the picture's clock.
    p.retStart = this.displayTime();
    this.requestFrame();
  }

  /** A ball taken up stops gliding. */
  stopGlide(ball: Ball): void {
    owned(ball).picture.returning = false;
  }

  position(ball: Ball, t: number): Point {
    const { music, play, hold, picture } = ball;
    if (hold.dragging) return { x: hold.px, y: hold.py };
    if (play.sounding && play.motion) {
      const a = play.motion.angle_at(t);
      return {
        x: music.pivot.x + music.thread * Math.sin(a),
        y: music.pivot.y + music.thread * Math.cos(a),
      };
    }
    if (picture.returning)
      return returnPosition(picture.retFrom, music.anchor, picture.retStart, t);
    return music.anchor;
  }

  /**
   * Asks for an animation frame, unless one is coming. Frames go on while
   * something on the stage moves and stop when all is still.
   */
  requestFrame(): void {
    if (this.#pending || !this.scene.ready || !this.output) return;
    this.#pending = true;
    this.output.requestFrame(this.#onFrame);
  }

  /** Whether the next frame would differ from this one with no input. */
  isMoving(): boolean {
    if (this.#pictureMoving) return true;
    const paused = this.playback.paused;
    for (const ball of this.scene.balls) {
      if (ball.hold.dragging) return true;
      // The stage clock stands still while paused.
      if (!paused && (ball.play.sounding || ball.picture.returning)) return true;
    }
    return false;
  }

  readonly #onFrame = (nowMs: number): void => {
    this.#pending = false;
    this.tick(nowMs);
    if (this.isMoving()) this.requestFrame();
    else this.#settle();
  };

  // After the last frame before the stage goes still: the ball info shows
  // where things came to rest, and the page may let go of what only frames
  // need.
  #settle(): void {
    this.events.emit('info', {});
    this.output?.stageStill?.();
  }

  // The previous frame's time, noted when the script starts.
  startClock(nowMs: number): void {
    this.#previousMs = nowMs;
  }

  // One animation frame: builds the drawing records and hands them on.
  tick(nowMs: number): RenderBall[] {
    const dt = frameInterval(nowMs, this.#previousMs);
    this.#previousMs = nowMs;
    const p = this.playback;
    const smooth = p.paused ? p.stageTime() : this.#clock.advance(this.audioNow(), nowMs);
    const t = displayedTime(smooth, this.outputLatency, this.settings.pictureDelayMs);
    const balls = this.scene.balls;
    this.events.emit('drawn', { count: balls.length });
    if (nowMs - this.#lastInfoMs >= INFO_INTERVAL_MS) {
      this.#lastInfoMs = nowMs;
      this.events.emit('info', {});
    }
    for (const ball of balls) {
      const pic = owned(ball).picture;
      if (pic.returning && t - pic.retStart >= RETURN_DURATION) pic.returning = false;
    }

    let showTrash = false;
    let trashHot = false;
    const layout: StageLayout = this.scene.layout;
    const selected = this.scene.selectedSeq;
    const records: RenderBall[] = [];
    for (const ball of balls) {
      const { music, play, hold } = ball;
      const pic = owned(ball).picture;
      const at = this.position(ball, t);
      pic.vx = (at.x - pic.lastX) / dt;
      pic.vy = (at.y - pic.lastY) / dt;
      pic.lastX = at.x;
      pic.lastY = at.y;
      const toneIndex = this.scene.toneIndexOf(ball);

      let pulse = 0;
      let accent = false;
      if (play.sounding && play.schedule) {
        const beat = beatPulse(play.schedule.phase_at(t));
        if (beat.beatIndex >= 0) {
          pulse = beat.pulse;
          accent = beat.accent;
          if (beat.beatIndex !== pic.lastBeatIndex) {
            pic.lastBeatIndex = beat.beatIndex;
            if (accent && this.settings.haptics) this.output?.vibrate?.(VIBRATION_MS);
          }
        }
      }
      if (hold.dragging) {
        showTrash = true;
        if (hold.deleting) trashHot = true;
      }
      records.push({
        x: at.x,
        y: at.y,
        radius: layout.ballRadius,
        pivotX: music.pivot.x,
        pivotY: music.pivot.y,
        thread: music.thread,
        notation: hold.notation || this.settings.showTempo,
        // A pull shows the whole tempo its release plays.
        bpm: hold.dragging ? Math.round(music.bpm) : music.bpm,
        pulse,
        accent,
        deleting: hold.deleting,
        tear: music.tear,
        material: music.material,
        note: noteName(toneIndex),
        materialName: materialName(music.material),
        seq: ball.seq,
        vx: pic.vx,
        vy: pic.vy,
        toneIndex,
        showTones: hold.dragging || hold.notation,
        focused: this.focusShown && ball.seq === selected,
        dim: this.dimmed(ball, t),
      });
    }
    this.#pictureMoving = this.output?.render(records, showTrash, trashHot, dt) === true;
    return records;
  }
}
