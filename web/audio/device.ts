// The sound device as the engine holds it: its audio context asleep while
// the stage rests and woken before anything is to sound (rest-sleep.ts has
// the rules), resumed again when the system suspends it behind the page's
// back, and watched until its sound runs steadily (steady-clock.ts). What
// is to sound is the scheduler's to say; the device asks through `rest`.
import { TICK_MS } from './scheduler';
import { sleepAt } from './rest-sleep';
import { SteadyWatch } from './steady-clock';

export type EngineContext = AudioContext | OfflineAudioContext;

/** What the device is told of the sound at a moment. */
export interface RestNow {
  // Nothing is registered to sound, or the stage is paused.
  silent: boolean;
  paused: boolean;
  // When the last note handed to the voices stops sounding.
  ringsUntil: number;
}

export function isOffline(ctx: EngineContext): ctx is OfflineAudioContext {
  return typeof OfflineAudioContext !== 'undefined' && ctx instanceof OfflineAudioContext;
}

export class Device {
  // At rest: the context suspended by the device itself, which the
  // auto-resume must leave alone until something is to sound.
  private asleep = false;
  private readonly restSleep: boolean;
  private silentSince: number | null = null;
  private sleepTimer: ReturnType<typeof setTimeout> | null = null;
  private disposed = false;
  private readonly onStateChange = (): void => {
    const state = this.ctx.state as string;
    // Asleep, it stays asleep: running again by itself, it would open the
    // stream for nothing.
    if (this.asleep) {
      if (state === 'running') this.suspendContext();
      return;
    }
    if (this.rest().paused || state === 'running' || state === 'closed') return;
    this.ctx.resume().catch(() => {});
  };

  constructor(
    readonly ctx: EngineContext,
    private readonly rest: () => RestNow,
    // Suspend the context while nothing sounds (an offline one is never
    // suspended here).
    restSleep: boolean,
  ) {
    // An offline context is suspended only by whoever drives its rendering;
    // resuming it here would run it past their suspend points.
    if (!isOffline(ctx)) ctx.addEventListener('statechange', this.onStateChange);
    this.restSleep = restSleep && !isOffline(ctx);
    this.restChanged();
  }

  /** Whether the device has been put to sleep because nothing sounds. */
  get sleeping(): boolean {
    return this.asleep;
  }

  // Also the wake-up from rest: called before anything may sound (a press
  // on the stage, a key, opening a set, an edit), so the device is open by
  // the time the first beat is due. A wake that starts nothing sleeps again
  // a rest later.
  async resume(): Promise<void> {
    this.asleep = false;
    this.silentSince = null;
    this.restChanged();
    if (this.ctx.state === 'running') return;
    try {
      await this.ctx.resume();
    } catch {
      // The next press or state change tries again.
    }
    // Gone to sleep while the wake was under way (it had not started
    // running when its rest ran out): sleep it is.
    if (this.asleep && (this.ctx.state as string) === 'running') this.suspendContext();
  }

  // A ball that starts while the context sleeps wakes it. Its beats are on
  // the audio clock, which stands still while suspended and runs on from
  // there, so beat 0 still sounds its full delay after the wake.
  soundWanted(): void {
    if (this.asleep) void this.resume();
    else this.restChanged();
  }

  // Sets the sleep for when the stage has been silent for a rest and the
  // last note has rung out; anything that may sound clears it.
  restChanged(): void {
    if (!this.restSleep || this.disposed) return;
    const { silent, ringsUntil } = this.rest();
    if (!silent) this.silentSince = null;
    else this.silentSince ??= this.ctx.currentTime;
    if (this.sleepTimer !== null) clearTimeout(this.sleepTimer);
    this.sleepTimer = null;
    if (this.asleep) return;
    const at = sleepAt({ silent, silentSince: this.silentSince ?? 0, ringsUntil });
    if (at === null) return;
    const waitMs = Math.max(0, (at - this.ctx.currentTime) * 1000);
    this.sleepTimer = setTimeout(() => this.sleepIfDue(at), waitMs + 50);
  }

  /**
   * Settles once the sound runs steadily (see steady-clock.ts), or after
   * `maxMs`. A context that is not running settles it at once: nothing
   * sounds before it is resumed, and beats wait with its clock.
   */
  whenSteady(maxMs: number): Promise<void> {
    if (isOffline(this.ctx)) return Promise.resolve();
    return new Promise((resolve) => {
      const watch = new SteadyWatch();
      const since = performance.now();
      const look = (): void => {
        const now = performance.now();
        const running = this.ctx.state === 'running' && !this.disposed;
        if (!running || watch.note(this.ctx.currentTime, now) || now - since >= maxMs) {
          clearInterval(timer);
          resolve();
        }
      };
      const timer = setInterval(look, TICK_MS);
      look();
    });
  }

  /** Lets go of the device: a live context is closed, an offline one left to its owner. */
  dispose(): void {
    this.disposed = true;
    if (this.sleepTimer !== null) clearTimeout(this.sleepTimer);
    this.ctx.removeEventListener('statechange', this.onStateChange);
    if (!isOffline(this.ctx)) this.ctx.close().catch(() => {});
  }

  private sleepIfDue(at: number): void {
    this.sleepTimer = null;
    const running = this.ctx.state === 'running';
    if (running && this.ctx.currentTime < at) {
      // The audio clock fell behind the page's timer: look again later.
      this.restChanged();
      return;
    }
    this.asleep = true;
    if (running) this.suspendContext();
  }

  private suspendContext(): void {
    (this.ctx as AudioContext).suspend().catch(() => {});
  }
}
