// The mixer: where every voice ends before the device. It owns the master
// gain with its mute and pause fades, the riding gain and the limiter
// behind it, and the inaudible constant floor that keeps the output stream
// continuous. Beats join it through buses of their own, so that the
// scheduler can take one back by cutting off its bus.
import type { NoteCrest } from './crest';
import { GainRide } from './gain-ride';
import { createLimiter } from './limiter';
import { QUIET } from './voice-plans';

export const MASTER_LEVEL = 0.8;
// Mute and pause fade over a few of these rather than cutting.
export const GAIN_TIME_CONSTANT = 0.02;
// Far below the last bit of 16-bit output, so it is never heard.
export const FLOOR_OFFSET = 1e-7;

/** One beat's way into the mixer; cut off, the beat is silent and its notes are no longer ridden. */
export interface MixerBus {
  readonly node: GainNode;
  disconnect(): void;
}

export class Mixer {
  readonly master: GainNode;
  readonly ride: GainNode;
  private readonly rider: GainRide;
  // The ball each beat's bus belongs to: a ball's own beats never turn it down.
  private readonly ballOf = new WeakMap<AudioNode, object>();
  // While beats are being handed out, the ride's curve is laid once, after them.
  private holding = false;
  private readonly floor: ConstantSourceNode;
  // The two reasons for the quiet fade. The pause here is only the fade's:
  // the beats a pause holds back are the scheduler's.
  private isMuted = false;
  private isPaused = false;

  /** `clockOrigin`: where the context's time 0 stands on the scene's clock (an export's piece). */
  constructor(
    private readonly ctx: BaseAudioContext,
    clockOrigin = 0,
    // An offline render's end, by which the floor stops (engine.ts).
    stopBy?: number,
  ) {
    this.master = ctx.createGain();
    this.master.gain.value = MASTER_LEVEL;
    // Balls striking together add up; the riding gain turns their sum down
    // before it comes, and the limiter keeps whatever passes it below full
    // scale. A ball alone passes both as it is.
    this.ride = ctx.createGain();
    this.rider = new GainRide(this.ride.gain, MASTER_LEVEL, clockOrigin);
    const limiter = createLimiter(ctx);
    this.master.connect(this.ride).connect(limiter.input);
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

  /** A bus of its own for one beat of `ball`, joined to the master. */
  bus(ball: object = {}): MixerBus {
    const node = this.ctx.createGain();
    node.connect(this.master);
    this.ballOf.set(node, ball);
    return {
      node,
      disconnect: () => {
        node.disconnect();
        this.rider.withdraw(node);
        if (!this.holding) this.rider.write(this.ctx.currentTime);
      },
    };
  }

  /** Notes that will sound into `out` (a beat's bus or the master), for the riding gain. */
  expect(out: AudioNode, crests: readonly NoteCrest[]): void {
    this.rider.expect(out, this.ballOf.get(out) ?? out, crests, this.ctx.currentTime);
    if (!this.holding) this.rider.write(this.ctx.currentTime);
  }

  /** Beats are being handed out: the ride's curve waits for `flushRide`. */
  holdRide(): void {
    this.holding = true;
  }

  /** Lays the ride's curve for the beats handed out since `holdRide`. */
  flushRide(): void {
    this.holding = false;
    this.rider.write(this.ctx.currentTime);
  }

  dispose(): void {
    this.floor.stop();
  }
}
