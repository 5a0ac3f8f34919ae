// The scene model: the one owner of the balls on the stage. It holds the
// list and its cap, the balls' numbers, the selection, the lead ball, the
// last ball deleted, the label of the opened set or scheme, the lock, and
// what each ball stores (its music and the gesture that holds its place).
// Every change, from the pointer, a key, the Scene tab, a set, a scheme,
// practice or tap tempo, is one of its operations, and each tells what
// changed as a typed event: playback makes the sound follow, persistence
// stores the scene once per change, the page redraws and speaks.
import { clampMaterial, clampVoicing } from '../audio/clamps';
import { WasmGesture } from '../core';
import type { SceneBall, SetLabel } from '../storage';
import { clampLength, makeLayout } from '../stage/layout';
import { lengthFromToneIndex, snapTempo, toneIndexFromLength } from '../stage/scales';
import type { StageLayout } from '../stage/types';
import { owned, type Ball, type BallChange, type BallMusic, type OwnedBall } from './ball';
import type { ClearedScene, DeletedBall } from './deleted-ball';
import { Emitter } from './emitter';
import { leadOf } from './lead';
import { snapshotBall, sceneSnapshot } from './snapshot';
import { evenPositions, spreadPivots } from './spacing';

export const MAX_BALLS = 12;

/**
 * When a new tempo is to sound. `now`: the tempo rule of every edit, at
 * once (see playback). `at`: from the first beat at or after a time (a bar
 * line of practice). `ramp`: from there, moving by `slope` BPM a beat to
 * `end`. `shown`: the ball already plays it (a ramp followed); only what is
 * shown changes.
 */
export type TempoTiming =
  // `replace`: even at the same tempo, whatever the beat clock had planned
  // (a ramp, a step) is dropped.
  | { kind: 'now'; replace?: boolean }
  | { kind: 'at'; time: number }
  | { kind: 'ramp'; time: number; slope: number; end: number }
  | { kind: 'shown' };

/** Who asked for an edit: the user's own edits are told apart from practice's. */
export type EditSource = 'user' | 'practice';

export interface EditOptions {
  timing?: TempoTiming;
  by?: EditSource;
  // False keeps a user's tempo off the classic scale in musical mode (tap
  // tempo scaling the other balls of a polyrhythm by an exact ratio).
  snap?: boolean;
}

export interface SceneEvents {
  added: { ball: Ball };
  // `deleted`: the user removed it (kept for undo); else the scene was replaced.
  removed: { ball: Ball; deleted: boolean };
  edited: { ball: Ball; before: Readonly<BallMusic>; timing: TempoTiming; by: EditSource };
  // The pointer moved the gesture (a pull): thread, tempo and angle follow it.
  pulled: { ball: Ball };
  // The pivot or thread moved (spacing, a new window size): nothing sounds
  // differently.
  moved: { ball: Ball };
  playing: { ball: Ball; on: boolean };
  selected: { ball: Ball | null };
  label: { label: SetLabel | null };
  locked: { on: boolean };
  // The stored scene changed: once per operation, or once for a group.
  stored: { balls: readonly Ball[] };
}

// What the model reads of the settings: the chord and instrument for new
// balls, and whether tempos snap to the classic scale.
export interface SceneSettings {
  material: number;
  voicing: number;
  musical: boolean;
}

export interface NewBall {
  material?: number;
  note?: number | null;
  offset?: number;
  voicing?: number;
}

export class SceneModel {
  readonly events = new Emitter<SceneEvents>();
  #balls: OwnedBall[] = [];
  #layout: StageLayout;
  #nextSeq = 1;
  #startCount = 0;
  #selectedSeq: number | null = null;
  #deleted: DeletedBall | null = null;
  #cleared: ClearedScene | null = null;
  #label: SetLabel | null = null;
  #locked = false;
  #reposition = false;
  #groupDepth = 0;
  #groupChanged = false;
  /** The tempo the user last gave a ball; a ball added by key swings at it. */
  lastTempo: number | null = null;
  /** The stage has been set up: presses and page events count from now on. */
  ready = false;

  constructor(
    layout: StageLayout,
    readonly settings: SceneSettings,
    // A ball on the stage is likely to be played: its recording is fetched
    // when it is made or given a new instrument, not at its first beat.
    private readonly prepare: (material: number) => void = () => {},
  ) {
    this.#layout = layout;
  }

  get balls(): readonly Ball[] {
    return this.#balls;
  }
  get layout(): StageLayout {
    return this.#layout;
  }
  get nextSeq(): number {
    return this.#nextSeq;
  }
  get selectedSeq(): number | null {
    return this.#selectedSeq;
  }
  get label(): SetLabel | null {
    return this.#label;
  }
  get locked(): boolean {
    return this.#locked;
  }
  get full(): boolean {
    return this.#balls.length >= MAX_BALLS;
  }
  /** The last ball the user deleted, as it was. */
  get deleted(): DeletedBall | null {
    return this.#deleted;
  }
  /** The last scene the user cleared, as it was; one deletion is kept at a time. */
  get cleared(): ClearedScene | null {
    return this.#cleared;
  }

  // ---- Grouping: one store for a change made of many steps

  /**
   * Runs `fn` with the stored event held back: the scene is stored once at
   * the end, if anything in it changed.
   */
  group<T>(fn: () => T): T {
    const end = this.beginGroup();
    try {
      return fn();
    } finally {
      end();
    }
  }

  /** The same for a change spread over events (a held key, a pull): call the result at its end. */
  beginGroup(): () => void {
    this.#groupDepth++;
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      this.#groupDepth--;
      if (this.#groupDepth === 0 && this.#groupChanged) {
        this.#groupChanged = false;
        this.events.emit('stored', { balls: this.#balls });
      }
    };
  }

  /** Tells that the stored scene changed, now or at the end of the group. */
  store(): void {
    if (this.#groupDepth > 0) this.#groupChanged = true;
    else this.events.emit('stored', { balls: this.#balls });
  }

  // ---- Balls in and out

  /** A new ball, not yet on the stage. */
  create(x: number, length: number, options: NewBall = {}): Ball {
    const gesture = this.#newGesture(x, length);
    const material = clampMaterial(options.material ?? this.settings.material);
    this.prepare(material);
    const anchor = { x: gesture.anchor_x, y: gesture.anchor_y };
    const ball: OwnedBall = {
      seq: this.#nextSeq++,
      gesture,
      music: {
        pivot: { x, y: this.#layout.pivotY },
        anchor,
        thread: gesture.length,
        bpm: gesture.bpm,
        homeAngle: 0,
        tear: 0,
        material,
        note: options.note === undefined || options.note === null ? null : clampTone(options.note),
        offsetBeats: options.offset ?? 0,
        voicing: clampVoicing(options.voicing ?? this.settings.voicing),
        playing: false,
        startOrder: 0,
      },
      play: { sounding: false, motion: null, schedule: null, start: 0 },
      hold: {
        dragging: false,
        pointerId: null,
        px: anchor.x,
        py: anchor.y,
        deleting: false,
        notation: false,
      },
      picture: {
        returning: false,
        retFrom: { ...anchor },
        retStart: 0,
        lastBeatIndex: -1,
        vx: 0,
        vy: 0,
        lastX: anchor.x,
        lastY: anchor.y,
      },
    };
    return ball;
  }

  /** A new ball as a stored record has it, on the rail of the current window. */
  createFromRecord(entry: SceneBall): Ball {
    const { width, height, ballRadius } = this.#layout;
    const x = Math.min(Math.max(entry.x * width, ballRadius), width - ballRadius);
    const ball = owned(
      this.create(x, entry.length * height, {
        material: clampMaterial(entry.material),
        note: entry.note ?? null,
        offset: entry.offset ?? 0,
        // Written only when it is not a single note: a record without one
        // is a single note, whatever the chord chosen for new balls.
        voicing: entry.voicing ?? 0,
      }),
    );
    if (entry.bpm !== undefined) ball.gesture.set_tempo(entry.bpm);
    if (entry.angle !== undefined) ball.gesture.set_angle(entry.angle);
    this.#sync(ball);
    ball.music.playing = entry.playing === true;
    // Numbers stay unique and growing across loads.
    if (entry.seq !== undefined && entry.seq >= this.#nextSeq) {
      ball.seq = entry.seq;
      this.#nextSeq = entry.seq + 1;
    }
    return ball;
  }

  /** Puts a ball on the stage (at `index` in the list); false when the stage is full. */
  add(ball: Ball, index = this.#balls.length): boolean {
    if (this.full || this.#balls.includes(owned(ball))) return false;
    const at = Math.max(0, Math.min(index, this.#balls.length));
    this.#balls.splice(at, 0, owned(ball));
    this.events.emit('added', { ball });
    this.store();
    return true;
  }

  /**
   * Takes a ball off the stage for good; it is kept as the last deleted, to
   * be brought back as it was (`before`, when given, is how it was before
   * the hold that threw it away).
   */
  remove(ball: Ball, before?: DeletedBall): DeletedBall | null {
    const index = this.#balls.indexOf(owned(ball));
    if (index < 0) return null;
    const kept: DeletedBall = before
      ? { ...before, index }
      : { record: snapshotBall(ball, this.#layout), index };
    this.#deleted = kept;
    this.#cleared = null;
    this.#drop(owned(ball), true);
    this.store();
    return kept;
  }

  /**
   * The last deleted ball back at its place in the list and on the rail
   * (moving aside a ball that took its place since), selected; with a new
   * number, as every new ball. Whether it played is in its record, for
   * playback to start it again. Null when none is kept or the stage is full.
   */
  restoreDeleted(): Ball | null {
    const kept = this.#deleted;
    if (!kept || this.full) return null;
    this.#deleted = null;
    return this.group(() => {
      const { seq: _old, ...record } = kept.record;
      const ball = this.createFromRecord(record);
      this.add(ball, kept.index);
      this.space();
      this.select(ball);
      return ball;
    });
  }

  /** Forgets the kept deletion (its time to be undone ran out). */
  forgetDeleted(): void {
    this.#deleted = null;
    this.#cleared = null;
  }

  /**
   * The last cleared scene back: its balls after any placed since (each
   * with a new number), spaced on the rail, and its label if no other was
   * opened since. Whether each played is in its record, for playback.
   * Null when none is kept or its balls do not fit beside those on the stage.
   */
  restoreCleared(): Ball[] | null {
    const kept = this.#cleared;
    if (!kept || this.#balls.length + kept.records.length > MAX_BALLS) return null;
    this.#cleared = null;
    return this.group(() => {
      const back = kept.records.map(({ seq: _old, ...record }) => {
        const ball = this.createFromRecord(record);
        this.add(ball);
        return ball;
      });
      this.space();
      if (this.#label === null) this.setLabel(kept.label);
      return back;
    });
  }

  /** Every ball replaced by the list (at most twelve), spaced on the rail. */
  replace(list: readonly SceneBall[]): Ball[] {
    return this.group(() => {
      for (const ball of [...this.#balls]) this.#drop(ball, false);
      const placed: Ball[] = [];
      for (const entry of list.slice(0, MAX_BALLS)) {
        const ball = this.createFromRecord(entry);
        this.#balls.push(owned(ball));
        this.events.emit('added', { ball });
        placed.push(ball);
      }
      this.space();
      this.store();
      return placed;
    });
  }

  /**
   * No ball left, and no set or scheme opened. `keep`: the user cleared it,
   * and it is kept, in place of a deleted ball, to be brought back.
   */
  clear(keep = false): void {
    if (keep && this.#balls.length > 0) {
      this.#cleared = {
        records: this.#balls.map((b) => snapshotBall(b, this.#layout)),
        label: this.#label,
      };
      this.#deleted = null;
    }
    this.group(() => {
      for (const ball of [...this.#balls]) this.#drop(ball, false);
      this.setLabel(null);
      this.store();
    });
  }

  #drop(ball: OwnedBall, deleted: boolean): void {
    // Listeners let go first: playback releases the schedule before the
    // gesture goes, the pointer its hold.
    this.events.emit('removed', { ball, deleted });
    const index = this.#balls.indexOf(ball);
    if (index >= 0) this.#balls.splice(index, 1);
    if (this.#selectedSeq === ball.seq) this.select(null);
    ball.gesture.free();
  }

  // ---- Edits

  /**
   * A change of what a ball plays. The tempo snaps to the classic scale in
   * musical mode (not practice's: its steps are exact ratios). A new tone
   * moves the thread to it, keeping tempo and angle.
   */
  edit(ball: Ball, change: BallChange, options: EditOptions = {}): void {
    const b = owned(ball);
    if (!this.#balls.includes(b)) return;
    const by = options.by ?? 'user';
    const before = { ...b.music };
    if (change.material !== undefined) {
      b.music.material = clampMaterial(change.material);
      this.prepare(b.music.material);
    }
    if (change.voicing !== undefined) b.music.voicing = clampVoicing(change.voicing);
    if (change.note !== undefined) {
      if (change.note === null) {
        b.music.note = null;
      } else {
        b.music.note = clampTone(change.note);
        const l = this.#layout;
        this.#rebuild(
          b,
          b.music.pivot.x,
          lengthFromToneIndex(b.music.note, l.minLength, l.maxLength),
        );
      }
    }
    if (change.offset !== undefined) b.music.offsetBeats = clampNumber(change.offset, 0, 0.9);
    if (change.bpm !== undefined) {
      const snap = this.settings.musical && by === 'user' && options.snap !== false;
      b.gesture.set_tempo(snap ? snapTempo(change.bpm) : change.bpm);
    }
    this.#sync(b);
    if (change.bpm !== undefined && by === 'user') this.lastTempo = b.music.bpm;
    this.events.emit('edited', { ball, before, timing: options.timing ?? { kind: 'now' }, by });
    if (by === 'user') this.store();
  }

  /** Feeds the ball's gesture a pointer call; returns its event code. */
  pull(ball: Ball, call: (gesture: WasmGesture) => number): number {
    const b = owned(ball);
    const code = call(b.gesture);
    this.#sync(b);
    this.events.emit('pulled', { ball });
    return code;
  }

  // ---- What playback marks

  /** Playback started or stopped the ball. */
  setPlaying(ball: Ball, on: boolean): void {
    const b = owned(ball);
    if (on) {
      b.gesture.start();
      b.music.startOrder = ++this.#startCount;
      // A tempo set just before (the musical snap of a release) may have
      // moved the angle: the swing starts from the gesture's own.
      b.music.homeAngle = b.gesture.angle;
    }
    if (!on && !b.music.playing) return;
    b.music.playing = on;
    this.events.emit('playing', { ball, on });
    if (this.#balls.includes(b)) this.store();
  }

  /** While paused every gesture takes a pull in any direction as a move. */
  setReposition(on: boolean): void {
    this.#reposition = on;
    for (const ball of this.#balls) ball.gesture.set_reposition(on);
  }

  // ---- Selection, lead, label, lock

  select(ball: Ball | null): void {
    const seq = ball ? ball.seq : null;
    if (seq === this.#selectedSeq) return;
    this.#selectedSeq = seq;
    this.events.emit('selected', { ball });
  }

  selected(): Ball | null {
    if (this.#selectedSeq === null) return null;
    return this.#balls.find((b) => b.seq === this.#selectedSeq) ?? null;
  }

  /** The ball the others join and practice counts on: see lead.ts. */
  lead(): Ball | null {
    return leadOf(
      this.#balls,
      this.#selectedSeq,
      (b) => b.play.sounding,
      (b) => b.music.startOrder,
    );
  }

  setLabel(label: SetLabel | null): void {
    this.#label = label;
    this.events.emit('label', { label });
  }

  setLocked(on: boolean): void {
    if (on === this.#locked) return;
    this.#locked = on;
    this.events.emit('locked', { on });
  }

  // ---- Place on the rail

  /**
   * Moves a ball's pivot and thread, keeping its tempo and angle. A sounding
   * ball swings on: neither enters its tempo, grid or accents, and its tone
   * was kept by the caller.
   */
  move(ball: Ball, x: number, length: number): void {
    const b = owned(ball);
    this.#rebuild(b, x, length);
    this.#sync(b);
    this.events.emit('moved', { ball });
  }

  /** Keeps the pivots of the balls not being held two radii apart and on the rail. */
  space(): void {
    const free = this.#balls
      .filter((b) => !b.hold.dragging)
      .sort((a, b) => a.music.pivot.x - b.music.pivot.x);
    const { ballRadius, width } = this.#layout;
    const placed = spreadPivots(
      free.map((b) => b.music.pivot.x),
      ballRadius,
      width,
    );
    free.forEach((ball, i) => {
      const c = placed[i]!;
      if (Math.abs(c - ball.music.pivot.x) > 0.5) this.move(ball, c, ball.music.thread);
    });
  }

  /**
   * A new window size: the balls not being held spread evenly in their old
   * left-to-right order, each keeping its tone at the new thread lengths.
   */
  relayout(width: number, height: number): StageLayout {
    const old = this.#layout;
    this.#layout = makeLayout(width, height, old.ballRadius);
    const layout = this.#layout;
    const free = this.#balls
      .filter((b) => !b.hold.dragging)
      .sort((a, b) => a.music.pivot.x / old.width - b.music.pivot.x / old.width);
    const xs = evenPositions(free.length, layout.width);
    free.forEach((ball, i) => {
      const tone =
        ball.music.note ?? toneIndexFromLength(ball.music.thread, old.minLength, old.maxLength);
      this.move(ball, xs[i]!, lengthFromToneIndex(tone, layout.minLength, layout.maxLength));
    });
    this.space();
    return layout;
  }

  // ---- Reading

  toneIndexOf(ball: Ball): number {
    const l = this.#layout;
    return ball.music.note ?? toneIndexFromLength(ball.music.thread, l.minLength, l.maxLength);
  }

  snapshot(): SceneBall[] {
    return sceneSnapshot(this.#balls, this.#layout);
  }

  // ---- The gesture

  #newGesture(x: number, length: number): WasmGesture {
    const l = this.#layout;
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
    gesture.set_reposition(this.#reposition);
    return gesture;
  }

  // A new pivot or thread needs a new gesture, which takes the ball's tempo
  // and angle over; a sounding ball's goes on sounding.
  #rebuild(ball: OwnedBall, x: number, length: number): void {
    const { bpm, homeAngle } = ball.music;
    const sounding = ball.gesture.sounding;
    ball.gesture.free();
    ball.gesture = this.#newGesture(x, length);
    ball.gesture.set_tempo(bpm);
    ball.gesture.set_angle(homeAngle);
    if (sounding) ball.gesture.start();
    ball.music.pivot = { x, y: this.#layout.pivotY };
  }

  #sync(ball: OwnedBall): void {
    const g = ball.gesture;
    const m = ball.music;
    m.thread = g.length;
    m.bpm = g.bpm;
    m.homeAngle = g.angle;
    m.anchor = { x: g.anchor_x, y: g.anchor_y };
    m.tear = g.delete_proximity;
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
