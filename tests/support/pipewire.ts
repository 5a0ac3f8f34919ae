// A private PipeWire with its pulse server and session manager, as GNOME
// desktops now run it, whose default sink is a null sink named like the
// PulseAudio one (tests/support/pulse.ts), so that the same recorder and
// the same pactl work on it.
import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { stopProcesses, succeeds, waitFor } from './desktop';

const run = promisify(execFile);

export class PipeWireServer {
  private constructor(
    private readonly children: ChildProcess[],
    readonly runtime: string,
    private readonly env: NodeJS.ProcessEnv,
  ) {}

  static async start(dir: string, env: NodeJS.ProcessEnv): Promise<PipeWireServer> {
    const runtime = join(dir, 'pipewire-runtime');
    const config = join(dir, 'pipewire-config');
    mkdirSync(runtime, { recursive: true });
    mkdirSync(config, { recursive: true });
    const children: ChildProcess[] = [];
    const serverEnv: NodeJS.ProcessEnv = {
      ...env,
      XDG_RUNTIME_DIR: runtime,
      XDG_CONFIG_HOME: config,
      PIPEWIRE_RUNTIME_DIR: runtime,
    };
    try {
      // The session manager needs a session bus; it gets one of its own.
      const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
        env: serverEnv,
        stdio: ['ignore', 'pipe', 'ignore'],
      });
      children.push(bus);
      serverEnv.DBUS_SESSION_BUS_ADDRESS = await new Promise<string>((resolve, reject) => {
        let out = '';
        bus.stdout!.on('data', (d) => {
          out += String(d);
          if (out.includes('\n')) resolve(out.trim());
        });
        bus.on('exit', () => reject(new Error('dbus-daemon ended at start')));
      });
      for (const program of ['pipewire', 'wireplumber', 'pipewire-pulse']) {
        children.push(spawn(program, [], { env: serverEnv, stdio: 'ignore' }));
      }
      const socket = join(runtime, 'pulse', 'native');
      const server = new PipeWireServer(children, runtime, {
        ...serverEnv,
        PULSE_SERVER: `unix:${socket}`,
      });
      await waitFor('the pulse server of PipeWire', () => succeeds(server.pactl('info')));
      await server.pactl('load-module', 'module-null-sink', 'sink_name=capture');
      // The module is loaded before its sink is known to the pulse server.
      await waitFor('the capture sink as the default', () =>
        succeeds(server.pactl('set-default-sink', 'capture')),
      );
      return server;
    } catch (error) {
      // The caller gets no server to stop, so what was started is stopped here.
      await stopProcesses(children);
      throw error;
    }
  }

  async pactl(...args: string[]): Promise<string> {
    return (await run('pactl', args, { env: this.env })).stdout;
  }

  // PipeWire's own tools (pw-dump, pw-profiler) against this server.
  async tool(command: string, args: string[], cwd?: string): Promise<string> {
    return (await run(command, args, { env: this.env, cwd, maxBuffer: 64 << 20 })).stdout;
  }

  // One of PipeWire's own tools left running (pw-loopback), stopped by the caller.
  spawnTool(command: string, args: string[]): ChildProcess {
    return spawn(command, args, { env: this.env, stdio: 'ignore' });
  }

  get clientEnv(): NodeJS.ProcessEnv {
    return { PULSE_SERVER: this.env.PULSE_SERVER, PIPEWIRE_RUNTIME_DIR: this.runtime };
  }

  // The graph's cycle as the server's profiler measures it, in µs: the
  // nominal duration of the quantum the driver runs at.
  async quantumUsec(dir: string): Promise<number> {
    const log = join(dir, 'profiler.log');
    rmSync(log, { force: true });
    // It writes its plots beside the log, into its working directory.
    const profiler = spawn('pw-profiler', ['-o', log], {
      env: this.env,
      stdio: 'ignore',
      cwd: dir,
    });
    await new Promise((r) => setTimeout(r, 1500));
    await new Promise<void>((resolve) => {
      profiler.on('exit', () => resolve());
      profiler.kill('SIGINT');
    });
    const rows = readFileSync(log, 'utf8')
      .trim()
      .split('\n')
      .map((line) => Number(line.split('\t')[3]));
    return rows[rows.length - 1]!;
  }

  stop(): Promise<void> {
    return stopProcesses(this.children);
  }
}
