// Listening, put together: the microphone opened into the onset detector,
// the beats handed out to the voices kept (a silent bar's too), and each
// strike found judged against them. What it tells is only timings: a
// strike matched to a beat (`hit`) or one that matched none (`unmatched`);
// the metronome's own clicks heard back are dropped. The audio itself goes
// no further than the detector on the audio thread.
//
// The microphone is open only between `start` and `stop`, and closes by
// itself when it is lost; `changes` says which of these holds, and why a
// start failed or listening stopped.
import { Emitter } from '../scene/emitter';
import { BeatLog } from './beat-log';
import type { ListenEvents } from './hit';
import {
  judgeStrike,
  RoundTripFollower,
  type Beat,
  type Hearing,
  type Strike,
} from './strike-match';

/** Why listening is not going on although it was asked for. */
export type ListenFailure = 'no-microphone' | 'refused' | 'removed' | 'stalled' | 'failed';

export type ListenState =
  { kind: 'off' } | { kind: 'opening' } | { kind: 'open' } | { kind: 'failed'; why: ListenFailure };

/** An open microphone, as a node of the listening context. */
export interface Capture {
  readonly source: AudioNode;
  /** Told once, if the microphone goes away or stops giving sound by itself. */
  onLost(handler: (why: 'removed' | 'stalled') => void): void;
  close(): void;
}

/** The detector's node, taking the microphone at its input. */
export interface Detector {
  readonly node: AudioNode;
  close(): void;
}

/** Opening a capture that fails rejects with this, saying why. */
export class CaptureError extends Error {
  constructor(readonly why: ListenFailure) {
    super(`the microphone could not be opened: ${why}`);
  }
}

export interface ListenerParts {
  openCapture(): Promise<Capture>;
  openDetector(onStrike: (strike: Strike) => void): Promise<Detector>;
}

export interface ListenerChanges {
  state: ListenState;
}

export class Listener {
  readonly events = new Emitter<ListenEvents>();
  readonly changes = new Emitter<ListenerChanges>();
  #state: ListenState = { kind: 'off' };
  #hearing: Hearing = { roundTrip: 0, clickLevel: null };
  readonly #beats = new BeatLog();
  readonly #follower = new RoundTripFollower();
  // Each start gets a number; what an older start opens late is closed.
  #run = 0;
  #capture: Capture | null = null;
  #detector: Detector | null = null;
  // While set (a calibration hears its own clicks), strikes go here and
  // are not judged.
  #tap: ((strike: Strike) => void) | null = null;
  // The balls whose beats strikes are scored against (null: every ball's).
  #matched: () => ReadonlySet<number> | null = () => null;

  constructor(private readonly parts: ListenerParts) {}

  get state(): ListenState {
    return this.#state;
  }

  get hearing(): Hearing {
    return this.#hearing;
  }

  /** The round trip and the click level strikes are judged with from now on. */
  setHearing(hearing: Hearing): void {
    this.#hearing = hearing;
    this.#follower.reset();
  }

  /** Opens the microphone; settles once it is open or has failed. */
  async start(): Promise<void> {
    if (this.#state.kind === 'open' || this.#state.kind === 'opening') return;
    const run = ++this.#run;
    this.#set({ kind: 'opening' });
    let capture: Capture | null = null;
    let detector: Detector | null = null;
    try {
      capture = await this.parts.openCapture();
      if (run !== this.#run) return capture.close();
      detector = await this.parts.openDetector((strike) => {
        if (run === this.#run) this.#judge(strike);
      });
      if (run !== this.#run) {
        detector.close();
        return capture.close();
      }
    } catch (error) {
      capture?.close();
      if (run !== this.#run) return;
      this.#set({ kind: 'failed', why: error instanceof CaptureError ? error.why : 'failed' });
      return;
    }
    capture.source.connect(detector.node);
    capture.onLost((why) => {
      if (run === this.#run) this.#close({ kind: 'failed', why });
    });
    this.#capture = capture;
    this.#detector = detector;
    this.#set({ kind: 'open' });
  }

  /** Closes the microphone; a start still opening is let go. */
  stop(): void {
    this.#close({ kind: 'off' });
  }

  /**
   * Until the returned function is called, every strike heard goes to
   * `tap` instead of being judged: none of them is the player's.
   */
  tapStrikes(tap: (strike: Strike) => void): () => void {
    this.#tap = tap;
    return () => {
      if (this.#tap === tap) this.#tap = null;
    };
  }

  /** Whose beats strikes are scored against from now on, asked at each strike. */
  matchTo(balls: () => ReadonlySet<number> | null): void {
    this.#matched = balls;
  }

  /** A beat handed out to the voices, sounding or in a silent bar. */
  count(beat: Beat): void {
    if (this.#state.kind === 'open') this.#beats.record(beat);
  }

  /** A ball stopped or started over: its old beats no longer count. */
  forgetBall(ball: number): void {
    this.#beats.forgetBall(ball);
  }

  #judge(strike: Strike): void {
    if (this.#tap) return this.#tap(strike);
    const matched = this.#matched();
    const hearing = this.#follower.follow(this.#hearing);
    const verdict = judgeStrike(
      strike,
      this.#beats.recent(),
      this.#beats.window(matched ?? undefined),
      hearing,
      matched,
    );
    if (verdict.kind === 'own-click') {
      this.#follower.heard(verdict.late, this.#hearing, hearing);
    } else if (verdict.kind === 'hit') {
      const { beat, deviation } = verdict;
      this.events.emit('hit', {
        time: strike.time,
        ball: beat.ball,
        deviation,
        silent: !beat.sounding,
      });
    } else if (verdict.kind === 'unmatched') {
      this.events.emit('unmatched', { time: strike.time });
    }
  }

  #close(next: ListenState): void {
    this.#run++;
    this.#detector?.close();
    this.#capture?.close();
    this.#detector = null;
    this.#capture = null;
    this.#beats.clear();
    this.#follower.reset();
    if (this.#state.kind !== next.kind || next.kind === 'failed') this.#set(next);
  }

  #set(state: ListenState): void {
    this.#state = state;
    this.changes.emit('state', state);
  }
}
