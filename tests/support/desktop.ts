// A private desktop session for whole-app tests: a virtual X display, a
// window manager, a session bus and a fresh home, each process started
// here and ended by its id.
import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, existsSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { livingChildren } from './processes.mjs';
import { readXwd, type Image } from './xwd';

const run = promisify(execFile);

export const EXECUTABLE = fileURLToPath(
  new URL('../../build/native/host/zendula', import.meta.url),
);
export const IDENTIFIER = 'com.quillbrook.zendula';
export const BUS_NAME = `${IDENTIFIER}.SingleInstance`;
export const OBJECT_PATH = '/com/quillbrook/zendula/SingleInstance';
export const TITLE = 'ZEN:DULA';

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

// Polls `probe` until it returns a value other than undefined/false.
export async function waitFor<T>(
  what: string,
  probe: () => Promise<T | undefined | false> | T | undefined | false,
  timeoutMs = 60_000,
  intervalMs = 100,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined && value !== false) return value as T;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(intervalMs);
  }
}

/** Whether `work` finishes without an error: a probe for `waitFor`. */
export async function succeeds(work: Promise<unknown>): Promise<boolean> {
  try {
    await work;
    return true;
  } catch {
    return false;
  }
}

/** Ends the processes in the reverse of their starting order, each waited for. */
export async function stopProcesses(children: ChildProcess[]): Promise<void> {
  for (const child of [...children].reverse()) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    await new Promise<void>((resolve) => {
      child.on('exit', () => resolve());
      child.kill('SIGTERM');
    });
  }
}

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
  stderr: string;
}

export class AppProcess {
  readonly exited: Promise<Exit>;
  stderr = '';
  constructor(readonly child: ChildProcess) {
    child.stderr?.on('data', (d) => (this.stderr += String(d)));
    this.exited = new Promise((resolve) =>
      child.on('exit', (code, signal) => resolve({ code, signal, stderr: this.stderr })),
    );
  }
  get pid(): number {
    return this.child.pid!;
  }
  kill(): void {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGKILL');
  }
}

export interface SessionOptions {
  windowManager?: boolean;
  bus?: boolean;
}

export class DesktopSession {
  private readonly processes: ChildProcess[] = [];
  private readonly apps: AppProcess[] = [];
  readonly home: string;
  env: NodeJS.ProcessEnv;

  private constructor(home: string) {
    this.home = home;
    this.env = {
      PATH: process.env.PATH,
      HOME: home,
      XDG_DATA_HOME: join(home, '.local/share'),
      XDG_CACHE_HOME: join(home, '.cache'),
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_RUNTIME_DIR: home,
      NO_AT_BRIDGE: '1',
      LANG: 'C.UTF-8',
    };
  }

  static async start(options: SessionOptions = {}): Promise<DesktopSession> {
    const session = new DesktopSession(mkdtempSync(join(tmpdir(), 'zendula-app-')));
    try {
      await session.startDisplay();
      if (options.bus !== false) await session.startBus();
      else session.env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${join(session.home, 'no-bus')}`;
      if (options.windowManager !== false) await session.startWindowManager();
    } catch (error) {
      await session.stop();
      throw error;
    }
    return session;
  }

  get storageDir(): string {
    return join(this.env.XDG_DATA_HOME!, IDENTIFIER);
  }

  get localStorageFile(): string {
    return join(this.storageDir, 'localstorage', 'zendula_localhost_0.localstorage');
  }

  private spawnOwned(
    command: string,
    args: string[],
    stdio: ('ignore' | 'pipe')[] = ['ignore', 'ignore', 'ignore'],
  ) {
    const child = spawn(command, args, { env: this.env, stdio });
    this.processes.push(child);
    return child;
  }

  // The X server's process, for the benchmarks that count what it costs.
  get displayServerPid(): number | undefined {
    return this.xvfb?.pid;
  }
  private xvfb: ChildProcess | undefined;

  private async startDisplay(): Promise<void> {
    const xvfb = this.spawnOwned(
      'Xvfb',
      ['-displayfd', '1', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
      ['ignore', 'pipe', 'ignore'],
    );
    this.xvfb = xvfb;
    const display = await new Promise<string>((resolve, reject) => {
      let out = '';
      xvfb.stdout!.on('data', (d) => {
        out += String(d);
        if (out.includes('\n')) resolve(out.trim());
      });
      xvfb.on('exit', () => reject(new Error('Xvfb ended at start')));
    });
    this.env.DISPLAY = `:${display}`;
  }

  private async startBus(): Promise<void> {
    const bus = this.spawnOwned(
      'dbus-daemon',
      ['--session', '--nofork', '--print-address=1', `--address=unix:tmpdir=${this.home}`],
      ['ignore', 'pipe', 'ignore'],
    );
    this.env.DBUS_SESSION_BUS_ADDRESS = await new Promise<string>((resolve, reject) => {
      let out = '';
      bus.stdout!.on('data', (d) => {
        out += String(d);
        if (out.includes('\n')) resolve(out.trim());
      });
      bus.on('exit', () => reject(new Error('dbus-daemon ended at start')));
    });
  }

  // It answers within a second or so. Once in a long CI run it never did
  // (a minute of waiting), so a window manager that has not answered in
  // 20 s is ended and started afresh, and what it said goes into the error.
  private async startWindowManager(): Promise<void> {
    const said: string[] = [];
    for (let attempt = 1; ; attempt++) {
      const wm = this.spawnOwned('openbox', ['--sm-disable'], ['ignore', 'ignore', 'pipe']);
      let output = '';
      wm.stderr!.on('data', (d) => (output += String(d)));
      try {
        await waitFor(
          'the window manager',
          async () => {
            if (wm.exitCode !== null || wm.signalCode !== null) {
              throw new Error(`openbox ended (${wm.exitCode ?? wm.signalCode})`);
            }
            return succeeds(run('wmctrl', ['-m'], { env: this.env, timeout: 5000 }));
          },
          20_000,
        );
        return;
      } catch (error) {
        said.push(`attempt ${attempt}: ${String(error)}${output ? `\n${output}` : ''}`);
        wm.kill('SIGKILL');
        if (attempt === 3) throw new Error(`no window manager:\n${said.join('\n')}`);
      }
    }
  }

  // `ownGroup` starts the program as the leader of a process group of its own,
  // so that a signal to that group reaches the program and its web engine only.
  launch(
    args: string[] = [],
    env: NodeJS.ProcessEnv = {},
    { ownGroup = false, executable = EXECUTABLE } = {},
  ): AppProcess {
    const child = spawn(executable, args, {
      env: { ...this.env, ...env },
      stdio: ['ignore', 'ignore', 'pipe'],
      detached: ownGroup,
    });
    const app = new AppProcess(child);
    this.apps.push(app);
    return app;
  }

  async exec(command: string, args: string[], env: NodeJS.ProcessEnv = {}): Promise<string> {
    const { stdout } = await run(command, args, {
      env: { ...this.env, ...env },
      maxBuffer: 64 << 20,
    });
    return stdout;
  }

  async tryExec(command: string, args: string[]): Promise<string | undefined> {
    try {
      return await this.exec(command, args);
    } catch {
      return undefined;
    }
  }

  // Ids of the visible top-level windows titled `title` exactly.
  async windows(title = TITLE): Promise<string[]> {
    const out = await this.tryExec('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
    return (out ?? '').split('\n').filter(Boolean);
  }

  async waitForWindow(title = TITLE, timeoutMs = 60_000): Promise<string> {
    return waitFor(`window "${title}"`, async () => (await this.windows(title))[0], timeoutMs);
  }

  async geometry(id: string): Promise<{ width: number; height: number; x: number; y: number }> {
    const out = await this.exec('xwininfo', ['-id', id]);
    const num = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)![1]);
    return {
      width: num('Width'),
      height: num('Height'),
      x: num('Absolute upper-left X'),
      y: num('Absolute upper-left Y'),
    };
  }

  // Of the whole screen, xwd walks every window for its visual; a window
  // that goes away during the walk fails it with BadWindow. Another walk
  // finds the screen as it now is.
  async screenshot(id = 'root'): Promise<Image> {
    for (let attempt = 1; ; attempt++) {
      try {
        const { stdout } = await run(
          'xwd',
          id === 'root' ? ['-root', '-silent'] : ['-id', id, '-silent'],
          {
            env: this.env,
            encoding: 'buffer',
            maxBuffer: 64 << 20,
          },
        );
        return readXwd(stdout);
      } catch (error) {
        const vanished = id === 'root' && /BadWindow/.test(String(error));
        if (!vanished || attempt === 3) throw error;
      }
    }
  }

  // Pulls the default ball, which hangs at the top centre of a 1280 × 800
  // window, down and to the right to `to`, and lets it go, as a mouse would:
  // it starts swinging on a longer thread.
  async pullDefaultBall(id: string, to = { x: 890, y: 352 }): Promise<void> {
    const move = (x: number, y: number) => ['mousemove', '--window', id, String(x), String(y)];
    await this.exec('xdotool', [
      ...move(640, 152),
      'mousedown',
      '1',
      ...move(700, 220),
      'sleep',
      '0.05',
      ...move(800, 300),
      'sleep',
      '0.05',
      ...move(to.x, to.y),
      'sleep',
      '0.05',
      'mouseup',
      '1',
    ]);
  }

  async busNameOwned(name = BUS_NAME): Promise<boolean> {
    const out = await this.exec('gdbus', [
      'call',
      '--session',
      '--dest',
      'org.freedesktop.DBus',
      '--object-path',
      '/org/freedesktop/DBus',
      '--method',
      'org.freedesktop.DBus.NameHasOwner',
      name,
    ]);
    return out.includes('true');
  }

  // Process ids of the living children of process `parent`.
  childProcesses(parent: number): number[] {
    return livingChildren(parent);
  }

  // Process id of the single-instance name's owner, or nothing when unowned.
  async busNameOwnerPid(name = BUS_NAME): Promise<number | undefined> {
    const out = await this.tryExec('gdbus', [
      'call',
      '--session',
      '--dest',
      'org.freedesktop.DBus',
      '--object-path',
      '/org/freedesktop/DBus',
      '--method',
      'org.freedesktop.DBus.GetConnectionUnixProcessID',
      name,
    ]);
    const pid = /uint32 (\d+)/.exec(out ?? '');
    return pid ? Number(pid[1]) : undefined;
  }

  // Bus processes started from this session's home other than its own bus:
  // what an autolaunch through dbus-launch leaves running (with the
  // accessibility bus that the autolaunched bus starts in turn). `comm`
  // keeps 15 bytes of a name.
  strayBusProcesses(): number[] {
    const own = new Set(this.processes.map((child) => child.pid));
    const stray: number[] = [];
    for (const entry of readdirSync('/proc')) {
      const pid = Number(entry);
      if (!Number.isInteger(pid) || own.has(pid)) continue;
      try {
        const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
        if (!['dbus-daemon', 'dbus-launch', 'at-spi-bus-laun'].includes(name)) continue;
        const environ = readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
        if (environ.includes(`HOME=${this.home}`)) stray.push(pid);
      } catch {
        // The process ended while being read.
      }
    }
    return stray;
  }

  // The page's local storage as the web engine keeps it on disk.
  async localStorage(): Promise<Map<string, string>> {
    const items = new Map<string, string>();
    if (!existsSync(this.localStorageFile)) return items;
    const out = await this.exec('sqlite3', [
      '-readonly',
      this.localStorageFile,
      "SELECT hex(key) || ' ' || hex(value) FROM ItemTable",
    ]);
    for (const line of out.split('\n').filter(Boolean)) {
      const [key, value] = line.split(' ');
      const text = (hex: string, utf16: boolean) =>
        Buffer.from(hex ?? '', 'hex').toString(utf16 ? 'utf16le' : 'utf8');
      items.set(text(key!, false), text(value!, true));
    }
    return items;
  }

  // Writes items into the page's local storage before the app starts, in the
  // form the web engine keeps: one SQLite table, values as UTF-16LE text.
  async seedLocalStorage(items: Record<string, string>): Promise<void> {
    mkdirSync(dirname(this.localStorageFile), { recursive: true });
    const rows = Object.entries(items).map(
      ([key, value]) =>
        `INSERT INTO ItemTable VALUES ('${key.replace(/'/g, "''")}', X'${Buffer.from(value, 'utf16le').toString('hex')}');`,
    );
    await this.exec('sqlite3', [
      this.localStorageFile,
      'CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL);' +
        rows.join(''),
    ]);
  }

  async stop(): Promise<void> {
    for (const app of this.apps) app.kill();
    for (const child of [...this.processes].reverse()) {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    }
    await Promise.all(
      this.processes.map(
        (child) =>
          new Promise<void>((resolve) => {
            if (child.exitCode !== null || child.signalCode !== null) resolve();
            else child.on('exit', () => resolve());
          }),
      ),
    );
    rmSync(this.home, { recursive: true, force: true });
  }
}
