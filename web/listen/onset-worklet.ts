// The onset detector on the audio thread: the microphone's samples never
// leave it, only each strike's frame and level are posted to the page.
// Loaded by `addModule` as a script of its own (see onset-node.ts).
import { OnsetDetector } from './onset-detector';
import { ONSET_PROCESSOR, type OnsetMessage } from './onset-messages';

// The worklet scope's own globals, which the page's DOM types lack.
declare const sampleRate: number;
declare const currentFrame: number;
declare function registerProcessor(name: string, processor: unknown): void;
declare class AudioWorkletProcessor {
  readonly port: MessagePort;
}

class OnsetProcessor extends AudioWorkletProcessor {
  private readonly detector = new OnsetDetector(sampleRate);
  private mixed = new Float32Array(128);

  constructor() {
    super();
    // Everything posted before the answer has reached the page by then.
    this.port.onmessage = (event: MessageEvent<OnsetMessage>) => {
      if (event.data.kind === 'flush')
        this.port.postMessage({ kind: 'flushed' } satisfies OnsetMessage);
    };
  }

  process(inputs: Float32Array[][]): boolean {
    const channels = inputs[0] ?? [];
    const first = channels[0];
    if (!first) return true;
    // A stereo microphone is heard as one: its channels averaged.
    let block = first;
    if (channels.length > 1) {
      if (this.mixed.length !== first.length) this.mixed = new Float32Array(first.length);
      this.mixed.fill(0);
      for (const channel of channels) {
        for (let i = 0; i < channel.length; i++) this.mixed[i]! += channel[i]! / channels.length;
      }
      block = this.mixed;
    }
    for (const onset of this.detector.push(block, currentFrame)) {
      this.port.postMessage({
        kind: 'strike',
        time: onset.frame / sampleRate,
        level: onset.level,
      } satisfies OnsetMessage);
    }
    return true;
  }
}

registerProcessor(ONSET_PROCESSOR, OnsetProcessor);
