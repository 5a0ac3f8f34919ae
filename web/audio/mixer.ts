// The mixer: where every voice ends before the device. It owns the master
// gain with its mute and pause fades, the limiter behind it, and the
// inaudible constant floor that keeps the output stream continuous. Beats
// join it through buses of their own, so that the scheduler can take one
// back by cutting off its bus.
import { createLimiter, LIMITER_PROCESSOR, type Limiter } from './limiter';
import riderUrl from './limiter-worklet.ts?worker&url';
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
  private rider: AudioWorkletNode | null = null;
  private disposed = false;
  /**
   * Resolves true once the riding limiter (limiter.ts) has taken over from
   * the bend, false where the context runs no audio worklet.
   */
  readonly limiterReady: Promise<boolean>;

  constructor(private readonly ctx: BaseAudioContext) {
    this.master = ctx.createGain();
    this.master.gain.value = MASTER_LEVEL;
    // Balls striking together add up; the limiter keeps their sum below
    // full scale and leaves a ball alone as it is. The bend serves from the
    // first note; the riding limiter, loaded on the side, replaces it.
    const limiter = createLimiter(ctx);
    this.master.connect(limiter.input);
    limiter.output.connect(ctx.destination);
    this.limiterReady = this.ride(limiter).catch(() => false);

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
    this.disposed = true;
    this.floor.stop();
    this.rider?.disconnect();
  }

  // Below the knee both limiters pass every sample as it is, so the change
  // is unheard at boot, when it comes (the module loads in a few
  // milliseconds, before the first strikes are loud). An offline render
  // already begun keeps the limiter it began with, so that it comes out the
  // same however fast the module loads; one not begun yet takes the rider.
  private async ride(limiter: Limiter): Promise<boolean> {
    const ctx = this.ctx;
    const worklet = (ctx as Partial<BaseAudioContext>).audioWorklet;
    if (!worklet || typeof AudioWorkletNode === 'undefined') return false;
    await worklet.addModule(riderUrl);
    const begun = ctx.state !== 'suspended' || ctx.currentTime > 0;
    const offline =
      typeof OfflineAudioContext !== 'undefined' && ctx instanceof OfflineAudioContext;
    if (this.disposed || (offline && begun)) return false;
    const rider = new AudioWorkletNode(this.ctx, LIMITER_PROCESSOR, {
      numberOfInputs: 1,
      numberOfOutputs: 1,
    });
    this.master.disconnect(limiter.input);
    this.master.connect(rider);
    rider.connect(this.ctx.destination);
    this.rider = rider;
    return true;
  }
}
