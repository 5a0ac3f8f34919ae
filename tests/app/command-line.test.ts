// The executable's own options: answered at once on standard output, with
// no display, no bus and no window, and without disturbing a running
// instance; every other argument still goes to that instance.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { DesktopSession, EXECUTABLE, sleep } from '../support/desktop';
import { waitForStage } from '../support/stage-shots';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const VERSION = /^CMAKE_PROJECT_VERSION:STATIC=(.+)$/m.exec(
  readFileSync(`${ROOT}/build/native/CMakeCache.txt`, 'utf8'),
)![1]!;

interface Answer {
  code: number | null;
  stdout: string;
  stderr: string;
  ms: number;
}

function answer(args: string[], env: NodeJS.ProcessEnv): Promise<Answer> {
  const started = Date.now();
  return new Promise((resolve) => {
    execFile(EXECUTABLE, args, { env, timeout: 10_000 }, (error, stdout, stderr) => {
      const code = error ? ((error as { code?: number }).code ?? null) : 0;
      resolve({
        code: typeof code === 'number' ? code : null,
        stdout,
        stderr,
        ms: Date.now() - started,
      });
    });
  });
}

const OPTIONS = [
  { args: ['--help'], out: /^Usage: zendula \[OPTION\]\n[\s\S]*--version[\s\S]*--export FILE/ },
  { args: ['-h'], out: /^Usage: zendula \[OPTION\]\n[\s\S]*-h, --help/ },
  { args: ['--version'], out: new RegExp(`^Zendula ${VERSION.replace(/\./g, '\\.')}\\n$`) },
  { args: ['some file.txt', '--version'], out: /^Zendula / },
];

describe('with nothing around it', () => {
  // No display, no session bus, no runtime folder: only a path and a home.
  const bare = { PATH: process.env.PATH, HOME: '/nonexistent', LANG: 'C.UTF-8' };
  test.each(OPTIONS)('$args prints its answer and ends with 0 at once', async ({ args, out }) => {
    const result = await answer(args, bare);
    expect(result.stderr).toBe('');
    expect(result.code).toBe(0);
    expect(result.stdout).toMatch(out);
    expect(result.ms).toBeLessThan(2000);
  });

  test('without an option it still needs a display, and says so', async () => {
    const result = await answer([], bare);
    expect(result.code).toBe(101);
    expect(result.stdout).toBe('');
    expect(result.stderr).toMatch(/^Failed to initialize gtk backend!: /);
  });

  test('an answer that cannot be written is an error, not a success', async () => {
    const result = await new Promise<number | null>((resolve) => {
      const child = execFile('sh', ['-c', `"${EXECUTABLE}" --help > /dev/full`], { env: bare });
      child.on('exit', (code) => resolve(code));
    });
    expect(result).toBe(1);
  });
});

describe('while a first instance runs', () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await DesktopSession.start();
  });
  afterAll(async () => {
    await session?.stop();
  });

  test('the options answer without handing over, and the first instance stays as it was', async () => {
    const first = session.launch();
    const id = await session.waitForWindow();
    await waitForStage(session, id);
    const owner = await session.busNameOwnerPid();
    expect(owner).toBe(first.pid);
    // Another window has the focus: a handed-over launch would raise ours.
    await session.exec('xdotool', ['windowminimize', '--sync', id]);
    for (const { args, out } of OPTIONS) {
      const result = await answer(args, session.env);
      expect(result.code, `${args.join(' ')}: ${result.stderr}`).toBe(0);
      expect(result.stdout).toMatch(out);
    }
    await sleep(500);
    expect(await session.windows()).toEqual([]);
    expect(await session.busNameOwnerPid()).toBe(first.pid);
    expect(first.child.exitCode).toBeNull();

    // Any other argument still hands over: the minimised window comes back.
    const plain = await answer(['--play'], session.env);
    expect(plain.code).toBe(0);
    expect(plain.stdout).toBe('');
    await session.waitForWindow(undefined, 10_000);
    await session.exec('wmctrl', ['-i', '-c', id]);
    expect((await first.exited).code).toBe(0);
  });
});
