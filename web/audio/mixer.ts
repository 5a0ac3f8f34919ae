// The mixer: where every voice ends before the device. It owns the master
// gain with its mute and pause fades, the limiter behind it, and the
// inaudible constant floor that keeps the output stream continuous. Beats
// join it through buses of their own, so that the scheduler can take one
// back by cutting off its bus.
import { createLimiter } from './limiter';
import { QUIET } from './voice-plans';

export const MASTER_LEVEL = 0.8;
// Mute and pause fade over a few of these rather than cutting.
export const GAIN_TIME_CONSTANT = 0.02;
// Far below the last bit of 16-bit output, so it is never heard.
export const FLOOR_OFFSET = 1e-7;

export class Mixer {
  readonly master: GainNode;
  private readonly floor: ConstantSourceNode;
  // The two reasons for the quiet fade. The pause here is only the fade's:
  // the beats a pause holds back are the scheduler's.
  private isMuted = false;
  private isPaused = false;

  constructor(
    private readonly ctx: BaseAudioContext,
    // An offline render's end, by which the floor stops (engine.ts).
    stopBy?: number,
  ) {
    this.master = ctx.createGain();
    this.master.gain.value = MASTER_LEVEL;
    // Balls striking together add up; the limiter keeps their sum below
    // full scale and leaves a ball alone as it is.
    const limiter = createLimiter(ctx);
    this.master.connect(limiter.input);
    limiter.output.connect(ctx.destination);

    // WebKitGTK's GStreamer audio source marks silent blocks as gaps; the
    // sink then stops writing ahead, and the attack of every click that
    // follows a silence is cut by 20-35 ms. A constant offset far below the
    // last bit of 16-bit output is inaudible yet keeps the stream
    // continuous. It goes straight to the destination, so mute and pause do
    // not touch it, and it plays from here until `dispose`.
    this.floor = ctx.createConstantSource();
    this.floor.offset.value = FLOOR_OFFSET;
    this.floor.connect(ctx.destination);
    this.floor.start();
    if (stopBy !== undefined) this.floor.stop(stopBy);
  }

  get muted(): boolean {
    return this.isMuted;
  }

  get paused(): boolean {
    return this.isPaused;
  }

  setMuted(on: boolean): void {
    this.isMuted = on;
    this.applyGain();
  }

  setPaused(on: boolean): void {
    this.isPaused = on;
    this.applyGain();
  }

  // A fade towards the target, never a jump; exponential approaches cannot
  // reach 0, so the quiet target is a level far below hearing.
  applyGain(): void {
    const target = this.isMuted || this.isPaused ? QUIET : MASTER_LEVEL;
    this.master.gain.setTargetAtTime(target, this.ctx.currentTime, GAIN_TIME_CONSTANT);
  }

  /** A bus of its own for one beat, joined to the master. */
  bus(): GainNode {
    const bus = this.ctx.createGain();
    bus.connect(this.master);
    return bus;
  }

  dispose(): void {
    this.floor.stop();
  }
}
