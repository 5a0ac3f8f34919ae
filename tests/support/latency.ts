// What a sound server itself says of a stream's latency, and the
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
  // The sink it plays to, or the source it records from.
  sink: number;
  // Buffer plus device latency, in µs, as `pactl list sink-inputs` (or
  // `source-outputs`) shows them.
  latencyUsec: number;
}

/** The sink inputs from the text of `pactl list sink-inputs`. */
export const parseSinkInputs = (text: string): ServerStream[] => parseStreams(text, 'Sink');

/** The recording streams from the text of `pactl list source-outputs`. */
export const parseSourceOutputs = (text: string): ServerStream[] => parseStreams(text, 'Source');

function parseStreams(text: string, device: 'Sink' | 'Source'): ServerStream[] {
  const streams: ServerStream[] = [];
  const head = device === 'Sink' ? /^Sink Input #/m : /^Source Output #/m;
  for (const block of text.split(head).slice(1)) {
    const index = Number(block.match(/^(\d+)/)?.[1]);
    const sink = Number(block.match(new RegExp(`^\\s*${device}: (\\d+)`, 'm'))?.[1]);
    const buffer = Number(block.match(/Buffer Latency: (\d+) usec/)?.[1] ?? 0);
    const own = Number(block.match(new RegExp(`${device} Latency: (\\d+) usec`))?.[1] ?? 0);
    const pid = block.match(/application\.process\.id = "(\d+)"/)?.[1];
    streams.push({ index, sink, pid: pid ? Number(pid) : null, latencyUsec: buffer + own });
  }
  return streams;
}

/** The watcher following the streams of `pids`; `figures` grows with every report, in µs. */
export class LatencyProbe {
  readonly figures: number[] = [];
  private constructor(readonly child: ChildProcess) {}

  /** With `capture`, the figures are those of the processes' recording streams. */
  static start(pids: number[], env: NodeJS.ProcessEnv, capture = false): LatencyProbe {
    const args = [...(capture ? ['--capture'] : []), ...pids.map(String)];
    const child = spawn(LATENCY_PROBE, args, {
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
