// `zendula` run from a terminal of a test's desktop session, as a user
// types it: what it printed, on which stream, and how it exited.
import { execFile } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { EXECUTABLE, type DesktopSession } from './desktop';

export interface Ran {
  /** The exit status, or null when it ended by a signal or ran out of time. */
  code: number | null;
  stdout: string;
  stderr: string;
}

/** Runs the program with `args` in the session; a minute at most. */
export function runZendula(session: DesktopSession, args: string[]): Promise<Ran> {
  return new Promise((resolve) => {
    execFile(EXECUTABLE, args, { env: session.env, timeout: 60_000 }, (error, stdout, stderr) => {
      const code = error ? ((error as { code?: number }).code ?? null) : 0;
      resolve({ code: typeof code === 'number' ? code : null, stdout, stderr });
    });
  });
}

/** An empty folder of that name in the session's home, made afresh. */
export function freshFolder(session: DesktopSession, name: string): string {
  const path = join(session.home, name);
  rmSync(path, { recursive: true, force: true });
  mkdirSync(path, { recursive: true });
  return path;
}
