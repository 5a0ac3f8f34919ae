// The riding limiter on the audio thread (see GainRider in limiter.ts).
// Loaded by `addModule` as a script of its own (see mixer.ts).
import { GainRider, LIMITER_PROCESSOR } from './limiter';

// The worklet scope's own globals, which the page's DOM types lack.
declare const sampleRate: number;
declare function registerProcessor(name: string, processor: unknown): void;
declare class AudioWorkletProcessor {}

class LimiterProcessor extends AudioWorkletProcessor {
  private readonly rider = new GainRider(sampleRate);

  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean {
    this.rider.process(inputs[0] ?? [], outputs[0] ?? []);
    // The stage's whole output passes here for the page's life.
    return true;
  }
}

registerProcessor(LIMITER_PROCESSOR, LimiterProcessor);
