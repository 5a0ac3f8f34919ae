// The onset detector put into an audio graph: an AudioWorkletNode that
// takes the microphone (or any source) at its input and reports each strike
// found, stamped on the context's own clock. Its output is silent; it is
// connected to the destination only so that the graph keeps pulling it.
import workletUrl from './onset-worklet.ts?worker&url';
import { ONSET_PROCESSOR, type OnsetMessage } from './onset-messages';
import type { Strike } from './strike-match';

const loaded = new WeakMap<BaseAudioContext, Promise<void>>();

export class OnsetNode {
  private flushes: (() => void)[] = [];

  private constructor(
    readonly node: AudioWorkletNode,
    onStrike: (strike: Strike) => void,
  ) {
    node.port.onmessage = (event: MessageEvent<OnsetMessage>) => {
      const message = event.data;
      if (message.kind === 'strike') onStrike({ time: message.time, level: message.level });
      else if (message.kind === 'flushed') this.flushes.shift()?.();
    };
  }

  static async open(ctx: BaseAudioContext, onStrike: (strike: Strike) => void): Promise<OnsetNode> {
    let module = loaded.get(ctx);
    if (!module) {
      module = ctx.audioWorklet.addModule(workletUrl);
      loaded.set(ctx, module);
    }
    await module;
    const node = new AudioWorkletNode(ctx, ONSET_PROCESSOR, {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      outputChannelCount: [1],
    });
    node.connect(ctx.destination);
    return new OnsetNode(node, onStrike);
  }

  /** Resolves once every strike the worklet has found so far was reported. */
  flush(): Promise<void> {
    return new Promise((resolve) => {
      this.flushes.push(resolve);
      this.node.port.postMessage({ kind: 'flush' } satisfies OnsetMessage);
    });
  }

  close(): void {
    this.node.port.onmessage = null;
    this.node.disconnect();
  }
}
