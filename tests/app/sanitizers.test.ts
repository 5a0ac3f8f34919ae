// The program built with AddressSanitizer and UndefinedBehaviorSanitizer
// (`make asan`) through a whole session: start, a pulled ball that swings
// and sounds, and the close button. Any report ends the program with it on
// standard error; leaks inside the web engine and the toolkit, which are
// not built with the sanitizers, are suppressed in one file.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DesktopSession, sleep, waitFor } from '../support/desktop';
import { coarseOnsets } from '../support/onsets';
import { PulseServer, readCapture } from '../support/pulse';
import { waitForStage } from '../support/stage-shots';

const SANITIZED = fileURLToPath(new URL('../../build/asan/host/zendula', import.meta.url));
const SUPPRESSIONS = fileURLToPath(
  new URL('../../tools/sanitizer-suppressions.txt', import.meta.url),
);

let session: DesktopSession;
let pulse: PulseServer;
beforeAll(async () => {
  session = await DesktopSession.start();
  pulse = await PulseServer.start(session.home, session.env);
});
afterAll(async () => {
  await session?.stop();
  await pulse?.stop();
});

test('the sanitized program plays a pulled ball and closes without a sanitizer report', async () => {
  expect(existsSync(SANITIZED), `no sanitized build at ${SANITIZED}: run make asan`).toBe(true);
  const app = session.launch(
    [],
    {
      ...pulse.clientEnv,
      ASAN_OPTIONS: 'detect_leaks=1:halt_on_error=1',
      LSAN_OPTIONS: `suppressions=${SUPPRESSIONS}:print_suppressions=0`,
      UBSAN_OPTIONS: 'print_stacktrace=1:halt_on_error=1',
    },
    { executable: SANITIZED },
  );
  const id = await session.waitForWindow();
  await waitForStage(session, id);

  const file = join(session.home, 'capture.raw');
  const recording = pulse.record(file);
  await session.pullDefaultBall(id);
  await waitFor(
    'the pulled ball to sound',
    () => coarseOnsets(readCapture(file), 1500, 4000).length > 0,
    60_000,
    250,
  );
  // A few more beats (the bell rings on between them) with the audio thread,
  // the frame loop and the scheme all at work.
  await sleep(3000);
  await recording.stop();

  await session.exec('wmctrl', ['-i', '-c', id]);
  const exit = await app.exited;
  const reports = exit.stderr.split('\n').filter((line) => /Sanitizer|runtime error:/.test(line));
  expect(reports, exit.stderr).toEqual([]);
  expect(exit, exit.stderr).toMatchObject({ code: 0, signal: null });
});
