// The program built with AddressSanitizer and UndefinedBehaviorSanitizer
// (`make asan`) through a whole session: start, a pulled ball that swings
// and sounds, and the close button. Any report ends the program with it on
// standard error; leaks inside the web engine and the toolkit, which are
// not built with the sanitizers, are suppressed in one file.
import { expect, test } from 'vitest';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sleep } from '../support/desktop';
import { waitForStage } from '../support/stage-shots';
import { useSoundDesktop, waitForClick } from '../support/sound-desktop';

const SANITIZED = fileURLToPath(new URL('../../build/asan/host/zendula', import.meta.url));
const SUPPRESSIONS = fileURLToPath(
  new URL('../../tools/sanitizer-suppressions.txt', import.meta.url),
);

const desktop = useSoundDesktop('all');

test('the sanitized program plays a pulled ball and closes without a sanitizer report', async () => {
  expect(existsSync(SANITIZED), `no sanitized build at ${SANITIZED}: run make asan`).toBe(true);
  const app = desktop.session.launch(
    [],
    {
      ...desktop.pulse.clientEnv,
      ASAN_OPTIONS: 'detect_leaks=1:halt_on_error=1',
      LSAN_OPTIONS: `suppressions=${SUPPRESSIONS}:print_suppressions=0`,
      UBSAN_OPTIONS: 'print_stacktrace=1:halt_on_error=1',
    },
    { executable: SANITIZED },
  );
  const id = await desktop.session.waitForWindow();
  await waitForStage(desktop.session, id);

  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  await desktop.session.pullDefaultBall(id);
  await waitForClick(file, 'the pulled ball to sound');
  // A few more beats (the bell rings on between them) with the audio thread,
  // the frame loop and the scheme all at work.
  await sleep(3000);
  await recording.stop();

  await desktop.session.exec('wmctrl', ['-i', '-c', id]);
  const exit = await app.exited;
  const reports = exit.stderr.split('\n').filter((line) => /Sanitizer|runtime error:/.test(line));
  expect(reports, exit.stderr).toEqual([]);
  expect(exit, exit.stderr).toMatchObject({ code: 0, signal: null });
});
