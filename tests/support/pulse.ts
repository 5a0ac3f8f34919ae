// A private PulseAudio server whose default sink is a null sink, and a
// recorder of that sink's monitor: what the app plays, sample for sample.
import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { stopProcesses, succeeds, waitFor } from './desktop';

const run = promisify(execFile);
export const CAPTURE_RATE = 44100;

// What a recorder has written so far, as 16-bit samples; none before its
// file exists.
export function readCapture(file: string): Int16Array {
  if (!existsSync(file)) return new Int16Array(0);
  const bytes = readFileSync(file);
  return new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
}

/**
 * Records `device` into `file` as raw 16-bit samples at CAPTURE_RATE, for
 * any pulse server `env` names, until the recorder is stopped.
 */
export function spawnRecorder(
  env: NodeJS.ProcessEnv,
  device: string,
  file: string,
  { channels = 1, latencyMs = 20 } = {},
): ChildProcess {
  return spawn(
    'parecord',
    [
      `--device=${device}`,
      '--raw',
      '--format=s16le',
      `--rate=${CAPTURE_RATE}`,
      `--channels=${channels}`,
      `--latency-msec=${latencyMs}`,
      file,
    ],
    { env, stdio: 'ignore' },
  );
}

export class PulseServer {
  private constructor(
    readonly child: ChildProcess,
    readonly socket: string,
    private readonly env: NodeJS.ProcessEnv,
  ) {}

  // Starts the server for the session whose environment `env` is; the
  // caller adds `clientEnv` to every process that should play through it.
  static async start(dir: string, env: NodeJS.ProcessEnv): Promise<PulseServer> {
    const runtime = join(dir, 'pulse-runtime');
    const config = join(dir, 'pulse-config');
    mkdirSync(runtime, { recursive: true });
    mkdirSync(join(config, 'pulse'), { recursive: true });
    // One rate end to end, so nothing on the way resamples the clicks.
    writeFileSync(
      join(config, 'pulse', 'daemon.conf'),
      `default-sample-rate = ${CAPTURE_RATE}\nalternate-sample-rate = ${CAPTURE_RATE}\nexit-idle-time = -1\n`,
    );
    const socket = join(runtime, 'native');
    const serverEnv = { ...env, XDG_RUNTIME_DIR: runtime, XDG_CONFIG_HOME: config };
    const child = spawn(
      'pulseaudio',
      [
        '-n',
        '--daemonize=no',
        '--use-pid-file=no',
        '--disallow-exit',
        `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
        `--load=module-null-sink sink_name=capture rate=${CAPTURE_RATE} channels=2`,
      ],
      { env: serverEnv, stdio: 'ignore' },
    );
    const server = new PulseServer(child, socket, { ...env, PULSE_SERVER: `unix:${socket}` });
    try {
      await waitFor('the sound server', () => succeeds(server.pactl('info')));
    } catch (error) {
      // The caller gets no server to stop, so it is stopped here.
      await server.stop();
      throw error;
    }
    return server;
  }

  // Runs pactl against this server and returns what it printed.
  async pactl(...args: string[]): Promise<string> {
    return (await run('pactl', args, { env: this.env })).stdout;
  }

  get clientEnv(): NodeJS.ProcessEnv {
    return { PULSE_SERVER: `unix:${this.socket}` };
  }

  // Records the sink's monitor as 16-bit mono until stop() is called.
  record(file: string): { stop(): Promise<Int16Array> } {
    const recorder = spawnRecorder(this.env, 'capture.monitor', file);
    return {
      stop: async () => {
        await new Promise<void>((resolve) => {
          recorder.on('exit', () => resolve());
          recorder.kill('SIGINT');
        });
        const bytes = readFileSync(file);
        return new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
      },
    };
  }

  stop(): Promise<void> {
    return stopProcesses([this.child]);
  }
}
