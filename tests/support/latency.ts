// What a sound server itself says of a playback stream's latency, and the
// host's latency watcher run on its own (build/native/host/latency_probe),
// for the tests that hold one against the other.
import { spawn, type ChildProcess } from 'node:child_process';
import { fileURLToPath } from 'node:url';

export const LATENCY_PROBE = fileURLToPath(
  new URL('../../build/native/host/latency_probe', import.meta.url),
);

export interface ServerStream {
  index: number;
  pid: number | null;
  sink: number;
  // Buffer plus sink latency, in µs, as `pactl list sink-inputs` shows them.
  latencyUsec: number;
}

/** The sink inputs from the text of `pactl list sink-inputs`. */
export function parseSinkInputs(text: string): ServerStream[] {
  const streams: ServerStream[] = [];
  for (const block of text.split(/^Sink Input #/m).slice(1)) {
    const index = Number(block.match(/^(\d+)/)?.[1]);
    const sink = Number(block.match(/^\s*Sink: (\d+)/m)?.[1]);
    const buffer = Number(block.match(/Buffer Latency: (\d+) usec/)?.[1] ?? 0);
    const device = Number(block.match(/Sink Latency: (\d+) usec/)?.[1] ?? 0);
    const pid = block.match(/application\.process\.id = "(\d+)"/)?.[1];
    streams.push({ index, sink, pid: pid ? Number(pid) : null, latencyUsec: buffer + device });
  }
  return streams;
}

/** The watcher following the streams of `pids`; `figures` grows with every report, in µs. */
export class LatencyProbe {
  readonly figures: number[] = [];
  private constructor(readonly child: ChildProcess) {}

  static start(pids: number[], env: NodeJS.ProcessEnv): LatencyProbe {
    const child = spawn(LATENCY_PROBE, pids.map(String), {
      env,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    const probe = new LatencyProbe(child);
    let rest = '';
    child.stdout!.on('data', (d) => {
      rest += String(d);
      const lines = rest.split('\n');
      rest = lines.pop()!;
      for (const line of lines) if (line.trim() !== '') probe.figures.push(Number(line));
    });
    return probe;
  }

  get last(): number | undefined {
    return this.figures[this.figures.length - 1];
  }

  stop(): Promise<void> {
    if (this.child.exitCode !== null) return Promise.resolve();
    return new Promise((resolve) => {
      this.child.on('exit', () => resolve());
      this.child.kill('SIGTERM');
    });
  }
}
