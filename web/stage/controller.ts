// The stage controller: the balls and their life, the stage clock, pause and
// resume, and the frame that turns the balls into drawing records. It feeds
// and reads the core objects; tempos, angles and beat times are theirs.
import { clampMaterial, clampVoicing, VOICINGS } from '../audio/clamps';
import type { AccentMode, BeatSchedule, ToneRecord } from '../audio/types';
import { WasmGesture, WasmMotion, WasmSchedule } from '../core';
import type { SceneBall, SetLabel } from '../storage';
import { savePaused, saveScene } from '../storage';
import { materialName, noteName } from '../texts/i18n';
import type { Ball, BallChange } from './ball';
import type { DeletedBall } from './deleted-ball';
import { leadBall, nextBeatIndex } from './lead';
import { clampOutputLatency, displayedTime, SmoothClock } from './display-clock';
import { clampLength, makeLayout } from './layout';
import { beatPulse, frameInterval, RETURN_DURATION, returnPosition } from './motion-math';
import {
  frequencyFromLength,
  lengthFromToneIndex,
  snapTempo,
  toneFrequency,
  toneIndexFromLength,
} from './scales';
import { scheduleMeasure, type StageSettings } from './settings';
import { sceneSnapshot } from './snapshot';
import type { Point, RenderBall, StageLayout } from './types';

export const START_DELAY = 0.06;
export const MAX_BALLS = 12;
const INFO_INTERVAL_MS = 100;
const VIBRATION_MS = 12;

// What the stage needs of the audio engine.
export interface StageAudio {
  now(): number;
  register(schedule: BeatSchedule, tone: ToneRecord): void;
  unregister(schedule: BeatSchedule): void;
  // A sounding ball's new tone, instrument or chord, from its next beat.
  setTone(schedule: BeatSchedule, tone: ToneRecord): void;
  // On resuming, `pausedFor` is how far the schedules were shifted.
  setPaused(on: boolean, pausedFor?: number): void;
  setAccent(mode: AccentMode): void;
  resume(): Promise<void>;
  // Gets the recording of an instrument ready before it is played.
  prepare(material: number): Promise<void>;
  // Hands the voices every beat due within the look-ahead, now.
  tick(): void;
}

// The page around the stage, told what changed. Every hook is optional so
// the stage runs the same with or without its controls.
export interface StageHooks {
  // Draws a frame; true when its picture still changes by itself (a
  // shading fading, a torn thread swaying), so that another is due.
  render?(records: RenderBall[], showTrash: boolean, trashHot: boolean, dt: number): boolean | void;
  // Calls `draw` at the next animation frame.
  requestFrame?(draw: (nowMs: number) => void): void;
  // The stage stood still after its last frame: no frame comes until
  // something changes.
  stageStill?(): void;
  updateBallCount?(count: number): void;
  updateBallInfo?(): void;
  updateSetName?(): void;
  hideHint?(): void;
  pauseChanged?(paused: boolean): void;
  // A hold ended by the stage, not by its pointer; `anyHeld` tells whether
  // some other ball is still held.
  holdEnded?(anyHeld: boolean): void;
  // The user added or removed a ball (by pointer or key), for the page to say so.
  ballAdded?(ball: Ball): void;
  // `deleted` is what it takes to bring the ball back.
  ballRemoved?(deleted: DeletedBall): void;
  vibrate?(ms: number): void;
  sizeCanvas?(layout: StageLayout): void;
  // A ball's new schedule exists and no beat of it is handed out yet, so
  // practice can still set its tempo from beat 0; an edit of a sounding ball.
  ballStarted?(ball: Ball): void;
  ballEdited?(ball: Ball): void;
  // Whether a ball swings on a running stage: the desktop should not go
  // idle meanwhile. Told on every change, and again by `tellSwinging`.
  swingingChanged?(swinging: boolean): void;
}

export class StageController {
  balls: Ball[] = [];
  nextSeq = 1;
  layout: StageLayout;
  ready = false;
  paused = false;
  pauseTime = 0;
  pausedByHiding = false;
  muted = false;
  locked = false;
  hintShown = true;
  setLabel: SetLabel | null = null;
  /** The ball the keys act on (its seq): the last one touched, or chosen by key. */
  selectedSeq: number | null = null;
  /** The selected ball wears its focus ring: a key was used since the last press on the stage. */
  focusShown = false;
  /** The tempo the user last gave a ball; a ball added by key swings at it. */
  lastTempo: number | null = null;
  hooks: StageHooks;

  private startCount = 0;
  /** Seconds the sound waits in the sound server after the audio clock, as the host reports it. */
  outputLatency = 0;
  private readonly pictureClock = new SmoothClock();
  private previousFrameMs = 0;
  private lastInfoMs = -Infinity;
  private framePending = false;
  private pictureMoving = false;
  private swinging = false;

  constructor(
    readonly audio: StageAudio,
    layout: StageLayout,
    readonly settings: StageSettings,
    hooks: StageHooks = {},
  ) {
    this.layout = layout;
    this.hooks = hooks;
  }

  get measure(): number {
    return scheduleMeasure(this.settings);
  }

  stageTime(): number {
    return this.paused ? this.pauseTime : this.audio.now();
  }

  /**
   * The stage time the picture shows at `nowMs`: what is heard then. Balls
   * are drawn, hit and glide on it; beats are scheduled on `stageTime`.
   */
  displayTime(nowMs: number = performance.now()): number {
    const t = this.paused ? this.pauseTime : this.pictureClock.peek(this.audio.now(), nowMs);
    return displayedTime(t, this.outputLatency, this.settings.pictureDelayMs);
  }

  setOutputLatency(seconds: unknown): void {
    this.outputLatency = clampOutputLatency(seconds);
    this.requestFrame();
  }

  private newGesture(x: number, length: number): WasmGesture {
    const l = this.layout;
    const gesture = new WasmGesture(
      x,
      l.pivotY,
      clampLength(l, length),
      l.stopDistance,
      l.minLength,
      l.maxLength,
      l.height,
      l.deleteMargin,
      0.4 * l.ballRadius,
    );
    gesture.set_reposition(this.paused);
    return gesture;
  }

  createBall(
    x: number,
    length: number,
    material?: number,
    note?: number | null,
    offset?: number,
    voicing?: number,
  ): Ball {
    const gesture = this.newGesture(x, length);
    const anchor = { x: gesture.anchor_x, y: gesture.anchor_y };
    const instrument = clampMaterial(material ?? this.settings.material);
    // A ball on the stage is likely to be played; its recording is fetched
    // now, not at its first beat.
    this.audio.prepare(instrument).catch(() => {});
    return {
      pivot: { x, y: this.layout.pivotY },
      anchor,
      thread: gesture.length,
      bpm: gesture.bpm,
      gesture,
      sounding: false,
      dragging: false,
      returning: false,
      deleting: false,
      tear: 0,
      motion: null,
      schedule: null,
      pointerId: null,
      px: anchor.x,
      py: anchor.y,
      notation: false,
      retFrom: { ...anchor },
      retStart: 0,
      start: 0,
      startOrder: 0,
      material: instrument,
      note: note === undefined || note === null ? null : clampTone(note),
      offsetBeats: offset ?? 0,
      voicing: clampVoicing(voicing ?? this.settings.voicing),
      homeAngle: 0,
      lastBeatIndex: -1,
      seq: this.nextSeq++,
      vx: 0,
      vy: 0,
      lastX: anchor.x,
      lastY: anchor.y,
    };
  }

  // A new pivot or thread needs a new gesture. Tempo and angle are not
  // carried over: every caller sets them again and then syncs.
  rebuildGesture(ball: Ball, x: number, length: number): void {
    // The hold belonged to the old gesture.
    this.endHold(ball);
    ball.gesture.free();
    ball.gesture = this.newGesture(x, length);
    ball.pivot = { x, y: this.layout.pivotY };
    ball.thread = ball.gesture.length;
    ball.anchor = { x: ball.gesture.anchor_x, y: ball.gesture.anchor_y };
    ball.px = ball.anchor.x;
    ball.py = ball.anchor.y;
  }

  syncBall(ball: Ball): void {
    const g = ball.gesture;
    ball.thread = g.length;
    ball.bpm = g.bpm;
    ball.homeAngle = g.angle;
    ball.anchor = { x: g.anchor_x, y: g.anchor_y };
    ball.tear = g.delete_proximity;
    if (ball.sounding && !g.sounding) this.stopBall(ball);
  }

  toneRecord(ball: Ball): ToneRecord {
    const fundamental =
      ball.note !== null
        ? toneFrequency(ball.note)
        : frequencyFromLength(ball.thread, this.layout.minLength, this.layout.maxLength);
    return {
      material: ball.material,
      fundamental,
      intervals: VOICINGS[ball.voicing] ?? VOICINGS[0]!,
    };
  }

  /**
   * Starts a ball: beat 0 START_DELAY from now (plus its entry), or at
   * `at` when given (a time on the stage clock, at least that far ahead),
   * so that a ball can join another's grid.
   */
  startBall(ball: Ball, at?: number): void {
    this.stopBall(ball);
    const g = ball.gesture;
    g.start();
    // A tempo set just before (the musical snap of a release) may have
    // moved the angle: the swing starts from the gesture's own.
    ball.homeAngle = g.angle;
    const bpm = g.bpm;
    const t0 = (at ?? this.stageTime() + START_DELAY) + ball.offsetBeats * (60 / bpm);
    ball.motion = new WasmMotion(bpm, t0, ball.homeAngle);
    ball.schedule = new WasmSchedule(bpm, t0, this.measure);
    this.audio.register(ball.schedule, this.toneRecord(ball));
    this.hooks.ballStarted?.(ball);
    // Beat 0 is 60 ms away: handed to the voices now, it cannot be made
    // late by whatever else the page's thread does next (at start, the
    // controls and the first frame).
    this.audio.tick();
    ball.sounding = true;
    ball.start = t0;
    ball.startOrder = ++this.startCount;
    this.endHold(ball);
    ball.notation = false;
    this.noteSwinging();
    if (this.hintShown) {
      this.hintShown = false;
      this.hooks.hideHint?.();
    }
    this.requestFrame();
  }

  /** The ball the others join: see lead.ts. */
  leadBall(): Ball | null {
    return leadBall(this.balls, this.selectedSeq);
  }

  /**
   * The first beat of the lead ball that a ball started now can still
   * meet (START_DELAY ahead), or null when no ball sounds.
   */
  nextLeadBeat(): number | null {
    const lead = this.leadBall();
    if (!lead?.schedule || this.paused) return null;
    const earliest = this.stageTime() + START_DELAY;
    const time = lead.schedule.beat_time(nextBeatIndex(lead.schedule.phase_at(earliest)));
    return Number.isFinite(time) && time >= earliest - 1e-9 ? time : null;
  }

  stopBall(ball: Ball): void {
    // The engine must let go of a schedule before it is released.
    if (ball.schedule) {
      this.audio.unregister(ball.schedule);
      ball.schedule.free();
      ball.schedule = null;
    }
    if (ball.motion) {
      ball.motion.free();
      ball.motion = null;
    }
    ball.sounding = false;
    this.noteSwinging();
    this.requestFrame();
  }

  // A ball swings on a running stage: the one state in which the page asks
  // the desktop to stay awake.
  private noteSwinging(): void {
    const swinging = !this.paused && this.balls.some((b) => b.sounding);
    if (swinging === this.swinging) return;
    this.swinging = swinging;
    this.hooks.swingingChanged?.(swinging);
  }

  /** Tells the hook again (its words changed language). */
  tellSwinging(): void {
    this.hooks.swingingChanged?.(this.swinging);
  }

  // A hold ended by the stage (a menu restarting, deleting or rebuilding
  // the held ball) rather than by its pointer: the pointer's later moves
  // find no ball, and the page drops its held look once none is held.
  endHold(ball: Ball): void {
    if (!ball.dragging && ball.pointerId === null) return;
    ball.dragging = false;
    ball.deleting = false;
    ball.pointerId = null;
    this.hooks.holdEnded?.(this.balls.some((b) => b !== ball && b.dragging));
  }

  deleteBall(ball: Ball): void {
    this.endHold(ball);
    this.stopBall(ball);
    ball.gesture.free();
    const index = this.balls.indexOf(ball);
    if (index >= 0) this.balls.splice(index, 1);
  }

  /**
   * An edit from the Scene tab, a key or a setting. A sounding ball is not
   * restarted: it keeps its phase and swing, a new tempo or entry takes
   * effect from its next beat on, and a new tone, instrument or chord
   * sounds from its next beat. `store` false leaves storing the scene to
   * the caller (a held key stores once, when it is let go).
   */
  editBall(index: number, change: BallChange, store = true): void {
    const ball = this.balls[index];
    if (!ball) return;
    const sounding = ball.sounding;
    const { bpm: oldBpm, offsetBeats: oldOffset } = ball;
    if (change.material !== undefined) {
      ball.material = clampMaterial(change.material);
      this.audio.prepare(ball.material).catch(() => {});
    }
    if (change.voicing !== undefined) ball.voicing = clampVoicing(change.voicing);
    if (change.note !== undefined) {
      if (change.note === null) {
        ball.note = null;
      } else {
        ball.note = clampTone(change.note);
        const { homeAngle, bpm } = ball;
        const l = this.layout;
        this.rebuildGesture(
          ball,
          ball.pivot.x,
          lengthFromToneIndex(ball.note, l.minLength, l.maxLength),
        );
        ball.gesture.set_angle(homeAngle);
        ball.gesture.set_tempo(bpm);
        if (sounding) ball.gesture.start();
      }
    }
    if (change.offset !== undefined) ball.offsetBeats = clampNumber(change.offset, 0, 0.9);
    if (change.bpm !== undefined) {
      ball.gesture.set_tempo(this.settings.musical ? snapTempo(change.bpm) : change.bpm);
    }
    this.syncBall(ball);
    if (change.bpm !== undefined) this.lastTempo = ball.bpm;
    if (sounding && ball.schedule && ball.motion) {
      const now = this.stageTime();
      if (ball.bpm !== oldBpm) ball.schedule.set_tempo(ball.bpm);
      if (ball.offsetBeats !== oldOffset) {
        ball.schedule.retime(now, (ball.offsetBeats - oldOffset) * ball.schedule.beat_duration);
      }
      ball.motion.follow(ball.schedule, ball.homeAngle, now);
      this.audio.setTone(ball.schedule, this.toneRecord(ball));
      this.hooks.ballEdited?.(ball);
    }
    if (store) this.commitScene();
    else this.requestFrame();
  }

  /**
   * The settings that shape every sounding ball's bars and tempos changed
   * (musical mode, beats per bar): each takes the new measure, and in
   * musical mode a tempo on the classic scale, from its next beat on.
   */
  retuneSounding(): void {
    for (let i = 0; i < this.balls.length; i++) {
      const ball = this.balls[i]!;
      if (!ball.sounding || !ball.schedule) continue;
      ball.schedule.set_measure(this.measure);
      if (this.settings.musical && snapTempo(ball.bpm) !== ball.bpm) {
        this.editBall(i, { bpm: ball.bpm });
      }
    }
  }

  applyTempoToAll(bpm: number): void {
    let tempo = clampNumber(bpm, 1, 300);
    if (this.settings.musical) tempo = snapTempo(tempo);
    for (const ball of this.balls) {
      ball.gesture.set_tempo(tempo);
      this.syncBall(ball);
      if (ball.sounding) this.startBall(ball);
    }
    this.lastTempo = tempo;
    this.commitScene();
  }

  /** Makes a ball (or none) the selected one; the ball info marks it. */
  select(ball: Ball | null): void {
    const seq = ball ? ball.seq : null;
    if (seq === this.selectedSeq) return;
    this.selectedSeq = seq;
    this.hooks.updateBallInfo?.();
    this.requestFrame();
  }

  /** The selected ball, or null when none is (or it has gone). */
  selectedBall(): Ball | null {
    if (this.selectedSeq === null) return null;
    return this.balls.find((b) => b.seq === this.selectedSeq) ?? null;
  }

  // Like the browser's focus outline, the ring shows only for the keyboard:
  // a key turns it on, a press on the stage turns it off again.
  showFocus(on: boolean): void {
    if (on === this.focusShown) return;
    this.focusShown = on;
    this.requestFrame();
  }

  // The sound device sleeps at rest; whatever may make a ball sound next
  // opens it first, so that the first beat finds it running.
  wakeAudio(): void {
    this.audio.resume().catch(() => {});
  }

  // The user's pause: stored, so that the next start is paused too.
  pauseStage(): void {
    if (this.paused) return;
    this.freeze();
    savePaused(true);
  }

  resumeStage(): void {
    if (!this.paused) return;
    this.pausedByHiding = false;
    this.thaw();
    savePaused(false);
  }

  // Hiding the page pauses the stage; showing it again resumes it, unless
  // the user had paused it. Only the user's pause is stored: a window that
  // is closed while minimised must not start paused. Before the stage is
  // ready there is nothing to pause, and a stored pause is applied at boot.
  setPageHidden(hidden: boolean): void {
    if (!this.ready) return;
    if (hidden) {
      if (!this.paused) {
        this.pausedByHiding = true;
        this.freeze();
      }
      return;
    }
    this.audio.resume().catch(() => {});
    if (this.pausedByHiding) {
      this.pausedByHiding = false;
      this.thaw();
    }
    this.requestFrame();
  }

  private freeze(): void {
    this.pauseTime = this.audio.now();
    this.paused = true;
    for (const ball of this.balls) ball.gesture.set_reposition(true);
    this.audio.setPaused(true);
    this.noteSwinging();
    this.hooks.pauseChanged?.(true);
    this.requestFrame();
  }

  private thaw(): void {
    const d = this.audio.now() - this.pauseTime;
    for (const ball of this.balls) {
      ball.start += d;
      ball.retStart += d;
      ball.gesture.set_reposition(false);
      ball.motion?.shift(d);
      ball.schedule?.shift(d);
    }
    this.paused = false;
    this.audio.setPaused(false, d);
    this.noteSwinging();
    this.hooks.pauseChanged?.(false);
    this.requestFrame();
  }

  /**
   * Asks for an animation frame, unless one is coming. Frames go on while
   * something on the stage moves and stop when all is still: a still stage
   * costs nothing. Whatever changes the stage asks for one.
   */
  requestFrame(): void {
    if (this.framePending || !this.ready || !this.hooks.requestFrame) return;
    this.framePending = true;
    this.hooks.requestFrame(this.onFrame);
  }

  /** Whether the next frame would differ from this one with no input. */
  isMoving(): boolean {
    if (this.pictureMoving) return true;
    for (const ball of this.balls) {
      if (ball.dragging) return true;
      // The stage clock stands still while paused.
      if (!this.paused && (ball.sounding || ball.returning)) return true;
    }
    return false;
  }

  private readonly onFrame = (nowMs: number): void => {
    this.framePending = false;
    this.frameTick(nowMs);
    if (this.isMoving()) this.requestFrame();
    else this.settle();
  };

  // After the last frame before the stage goes still: the ball info,
  // refreshed at most every 100 ms while frames run, shows where things
  // came to rest, and the page may let go of what only frames need.
  private settle(): void {
    this.hooks.updateBallInfo?.();
    this.hooks.stageStill?.();
  }

  ballPosition(ball: Ball, t: number): Point {
    if (ball.dragging) return { x: ball.px, y: ball.py };
    if (ball.sounding && ball.motion) {
      const a = ball.motion.angle_at(t);
      return {
        x: ball.pivot.x + ball.thread * Math.sin(a),
        y: ball.pivot.y + ball.thread * Math.cos(a),
      };
    }
    if (ball.returning) return returnPosition(ball.retFrom, ball.anchor, ball.retStart, t);
    return ball.anchor;
  }

  toneIndexOf(ball: Ball): number {
    return (
      ball.note ?? toneIndexFromLength(ball.thread, this.layout.minLength, this.layout.maxLength)
    );
  }

  // The previous frame's time, noted when the script starts.
  startFrameClock(nowMs: number): void {
    this.previousFrameMs = nowMs;
  }

  // One animation frame: builds the drawing records and hands them on.
  frameTick(nowMs: number): RenderBall[] {
    const dt = frameInterval(nowMs, this.previousFrameMs);
    this.previousFrameMs = nowMs;
    const smooth = this.paused
      ? this.pauseTime
      : this.pictureClock.advance(this.audio.now(), nowMs);
    const t = displayedTime(smooth, this.outputLatency, this.settings.pictureDelayMs);
    this.hooks.updateBallCount?.(this.balls.length);
    if (nowMs - this.lastInfoMs >= INFO_INTERVAL_MS) {
      this.lastInfoMs = nowMs;
      this.hooks.updateBallInfo?.();
    }
    for (const ball of this.balls) {
      if (ball.returning && t - ball.retStart >= RETURN_DURATION) ball.returning = false;
    }

    let showTrash = false;
    let trashHot = false;
    const records: RenderBall[] = [];
    for (const ball of this.balls) {
      const p = this.ballPosition(ball, t);
      ball.vx = (p.x - ball.lastX) / dt;
      ball.vy = (p.y - ball.lastY) / dt;
      ball.lastX = p.x;
      ball.lastY = p.y;
      const toneIndex = this.toneIndexOf(ball);

      let pulse = 0;
      let accent = false;
      if (ball.sounding && ball.schedule) {
        const beat = beatPulse(ball.schedule.phase_at(t));
        if (beat.beatIndex >= 0) {
          pulse = beat.pulse;
          accent = beat.accent;
          if (beat.beatIndex !== ball.lastBeatIndex) {
            ball.lastBeatIndex = beat.beatIndex;
            if (accent && this.settings.haptics) this.hooks.vibrate?.(VIBRATION_MS);
          }
        }
      }
      if (ball.dragging) {
        showTrash = true;
        if (ball.deleting) trashHot = true;
      }
      records.push({
        x: p.x,
        y: p.y,
        radius: this.layout.ballRadius,
        pivotX: ball.pivot.x,
        pivotY: ball.pivot.y,
        thread: ball.thread,
        notation: ball.notation || this.settings.showTempo,
        // A pull shows the whole tempo its release plays.
        bpm: ball.dragging ? Math.round(ball.gesture.bpm) : ball.gesture.bpm,
        pulse,
        accent,
        deleting: ball.deleting,
        tear: ball.tear,
        material: ball.material,
        note: noteName(toneIndex),
        materialName: materialName(ball.material),
        seq: ball.seq,
        vx: ball.vx,
        vy: ball.vy,
        toneIndex,
        showTones: ball.dragging || ball.notation,
        focused: this.focusShown && ball.seq === this.selectedSeq,
      });
    }
    this.pictureMoving = this.hooks.render?.(records, showTrash, trashHot, dt) === true;
    return records;
  }

  sceneSnapshot(): SceneBall[] {
    return sceneSnapshot(this.balls, this.layout);
  }

  // After every change of the scene the whole scene is stored.
  commitScene(): void {
    saveScene(this.sceneSnapshot());
    this.requestFrame();
  }

  resize(width: number, height: number): StageLayout {
    this.layout = makeLayout(width, height, this.layout.ballRadius);
    this.hooks.sizeCanvas?.(this.layout);
    this.requestFrame();
    return this.layout;
  }
}

function clampNumber(value: number, lo: number, hi: number): number {
  if (!(value >= lo)) return lo;
  return value > hi ? hi : value;
}

// A tone index: the nearest whole number within 0..25.
export function clampTone(note: number): number {
  return clampNumber(Math.round(note), 0, 25);
}
