// A stand-in session manager on a test session's private bus, recording
// the idle inhibitions asked of it (tests/support/session-manager.c, built
// here on first use).
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, statSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { waitFor } from './desktop';

const SOURCE = fileURLToPath(new URL('./session-manager.c', import.meta.url));
const BINARY = fileURLToPath(new URL('../../build/tests/session-manager', import.meta.url));

function build(): void {
  if (existsSync(BINARY) && statSync(BINARY).mtimeMs > statSync(SOURCE).mtimeMs) return;
  mkdirSync(fileURLToPath(new URL('../../build/tests/', import.meta.url)), { recursive: true });
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gio-2.0'])
    .toString()
    .trim()
    .split(/\s+/);
  execFileSync('gcc', ['-O1', '-Wall', '-Wextra', '-Werror', '-o', BINARY, SOURCE, ...flags]);
}

export interface Inhibition {
  cookie: number;
  flags: number;
  appId: string;
  xid: number;
  reason: string;
}

export type SessionCall =
  | ({ call: 'Inhibit'; at: number } & Inhibition)
  | { call: 'Uninhibit'; cookie: number; at: number };

export class StandInSessionManager {
  readonly calls: SessionCall[] = [];
  private constructor(private readonly child: ChildProcess) {}

  static async start(env: NodeJS.ProcessEnv): Promise<StandInSessionManager> {
    build();
    const child = spawn(BINARY, [], { env, stdio: ['ignore', 'pipe', 'inherit'] });
    const manager = new StandInSessionManager(child);
    let ready = false;
    let pending = '';
    child.stdout!.on('data', (data) => {
      pending += String(data);
      let end: number;
      while ((end = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, end);
        pending = pending.slice(end + 1);
        if (line === 'ready') ready = true;
        else manager.note(line);
      }
    });
    await waitFor('the stand-in session manager', () => ready, 10_000, 20);
    return manager;
  }

  private note(line: string): void {
    const at = Date.now();
    const inhibit = /^Inhibit (\d+) (\d+) (\S+) (\d+) (.*)$/.exec(line);
    if (inhibit) {
      const [, cookie, flags, appId, xid, reason] = inhibit;
      this.calls.push({
        call: 'Inhibit',
        cookie: Number(cookie),
        flags: Number(flags),
        appId: appId!,
        xid: Number(xid),
        reason: reason!,
        at,
      });
      return;
    }
    const uninhibit = /^Uninhibit (\d+)$/.exec(line);
    if (uninhibit) this.calls.push({ call: 'Uninhibit', cookie: Number(uninhibit[1]), at });
  }

  /** The inhibitions asked for and not yet released. */
  held(): Inhibition[] {
    const held = new Map<number, Inhibition>();
    for (const c of this.calls) {
      if (c.call === 'Inhibit') held.set(c.cookie, c);
      else held.delete(c.cookie);
    }
    return [...held.values()];
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    await new Promise<void>((resolve) => {
      this.child.on('exit', () => resolve());
      this.child.kill('SIGTERM');
    });
  }
}
