// The practice log's recorder: a session is a stretch of sound, from the
// stage swinging to its pause or the window closing. It counts the
// player's strikes as listening tells them, takes the highest tempo the
// trainer reached, and writes the log every WRITE_EVERY_MS while a session
// runs and whenever one ends, so that a window closed without warning
// loses at most that much.
import { spreadOf } from '../listen/timing-stats';
import type { Hit, ListenEvents } from '../listen/hit';
import { Emitter } from '../scene/emitter';
import type { SceneModel } from '../scene/model';
import { LOG_CAP, type LogSession } from '../storage';
import type { Playback } from './playback';
import type { PracticeEvents } from './practice';

export const WRITE_EVERY_MS = 10_000;

export interface SessionLogOptions {
  /** Wall-clock time, ms since 1970. */
  now(): number;
  /** Calls `fn` every `ms` until the returned function is called. */
  every(ms: number, fn: () => void): () => void;
  /** The routine running now, or null. */
  routine(): string | null;
  load(): LogSession[];
  save(sessions: readonly LogSession[]): void;
  /** Runs `fn` once the current operation is over (a microtask). */
  defer?(fn: () => void): void;
}

export interface SessionLogEvents {
  /** The log was written: its sessions now, the open one last. */
  written: { sessions: readonly LogSession[] };
}

interface Open {
  startMs: number;
  scheme: string | null;
  routine: string | null;
  hits: Hit[];
  topBpm: number | null;
  stopWriting: () => void;
}

const tenth = (n: number): number => Math.round(n * 10) / 10;

/** A session's record from what it heard, as of `endMs`. */
export function sessionRecord(open: Omit<Open, 'stopWriting'>, endMs: number): LogSession {
  const all = spreadOf(open.hits.map((h) => h.deviation));
  const silent = spreadOf(open.hits.filter((h) => h.silent).map((h) => h.deviation));
  return {
    start: new Date(open.startMs).toISOString(),
    seconds: tenth(Math.max(0, endMs - open.startMs) / 1000),
    scheme: open.scheme,
    hits: open.hits.length,
    meanMs: all && tenth(all.meanMs),
    spreadMs: all && tenth(all.spreadMs),
    silentMeanMs: silent && tenth(silent.meanMs),
    routine: open.routine,
    topBpm: open.topBpm,
  };
}

export class SessionLog {
  readonly events = new Emitter<SessionLogEvents>();
  #done: LogSession[];
  #open: Open | null = null;
  readonly #defer: (fn: () => void) => void;

  constructor(
    private readonly scene: SceneModel,
    private readonly playback: Playback,
    practice: { events: Emitter<PracticeEvents> },
    private readonly options: SessionLogOptions,
  ) {
    this.#done = options.load();
    // Called unbound: the page's queueMicrotask refuses any other `this`.
    this.#defer = options.defer ?? ((fn) => queueMicrotask(fn));
    playback.events.on('swinging', ({ swinging }) => {
      if (swinging) this.#begin();
      // A ball restarted by an edit stops and starts within one
      // operation: that is the same session going on.
      else this.#defer(() => (playback.swinging ? undefined : this.#end()));
    });
    const reached = ({ tempo }: { tempo: number }): void => {
      const open = this.#open;
      if (open) open.topBpm = Math.max(open.topBpm ?? tempo, tempo);
    };
    practice.events.on('stepped', reached);
    practice.events.on('reachedTarget', reached);
  }

  /** Hears the player's strikes from listening; returns how to stop. */
  listenTo(events: Emitter<ListenEvents>): () => void {
    // A strike heard once the sound has stopped belongs to no session.
    return events.on('hit', (hit) => {
      if (this.playback.swinging) this.#open?.hits.push(hit);
    });
  }

  /** The sessions, oldest first, the one sounding now last. */
  sessions(): readonly LogSession[] {
    const open = this.#open;
    return open ? [...this.#done, sessionRecord(open, this.options.now())] : this.#done;
  }

  /** Writes the log as it stands (the window is going). */
  flush(): void {
    if (this.#open) this.#write();
  }

  /** Forgets every session; one sounding now starts again from now. */
  clear(): void {
    this.#done = [];
    const open = this.#open;
    if (open) {
      open.startMs = this.options.now();
      open.hits = [];
      open.topBpm = null;
    }
    this.#write();
  }

  #begin(): void {
    if (this.#open) return;
    const label = this.scene.label;
    this.#open = {
      startMs: this.options.now(),
      scheme: label?.type === 'scheme' ? label.name : null,
      routine: this.options.routine(),
      hits: [],
      topBpm: null,
      stopWriting: this.options.every(WRITE_EVERY_MS, () => this.#write()),
    };
  }

  #end(): void {
    const open = this.#open;
    if (!open) return;
    open.stopWriting();
    this.#open = null;
    this.#done = [...this.#done, sessionRecord(open, this.options.now())].slice(-LOG_CAP);
    this.#write();
  }

  #write(): void {
    const sessions = this.sessions();
    this.options.save(sessions);
    this.events.emit('written', { sessions });
  }
}
