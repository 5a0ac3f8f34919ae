// A running routine on the real page: End and Home (the keys a foot pedal
// can send) move it between its schemes, and the stage shows where it is.
import { expect, test } from 'vitest';
import { useDevSite } from '../support/suite';
import { openStagePage } from './stage-support';

const site = useDevSite();

const scheme = (name: string, note: number) => ({
  name,
  presets: [],
  balls: [{ x: 0.5, length: 0.5, material: 0, note, bpm: 120, seq: 1, playing: true }],
  savedAt: 0,
});

test('End and Home move a running routine to its next and previous scheme, over a missing one', async () => {
  const routine = {
    name: 'Pedal',
    loop: false,
    items: [
      { scheme: 'First', bars: 64 },
      { scheme: 'Gone', bars: 4 },
      { scheme: 'Second', minutes: 5 },
    ],
  };
  const page = await openStagePage(site, {
    'metronome.configs.v1': JSON.stringify([scheme('First', 9), scheme('Second', 11)]),
    'metronome.routines.v1': JSON.stringify([routine]),
    'metronome.countin.v1': JSON.stringify({ bars: 1 }),
    'metronome.paused.v1': '1',
  });
  try {
    const state = () =>
      page.evaluate(() => {
        const app = (window as any).app;
        return {
          routine: app.routines.currentRoutine(),
          label: app.scene.label?.name ?? null,
          shown: document.getElementById('routine-now')!.textContent,
          counting: app.countIn.counting,
        };
      });
    await page.evaluate(() => (window as any).app.routines.start('Pedal'));
    expect(await state()).toMatchObject({ routine: 'Pedal', label: 'First', counting: true });
    await page.waitForFunction(() => document.getElementById('routine-now')!.textContent !== '');
    expect((await state()).shown).toMatch(/Pedal 1\/3: First, 64 bars left · next Second/);
    await page.keyboard.press('End');
    expect(await state()).toMatchObject({ label: 'Second', counting: true });
    await page.waitForFunction(() =>
      document.getElementById('routine-now')!.textContent!.includes('3/3'),
    );
    expect((await state()).shown).toMatch(/Pedal 3\/3: Second, 5:00 left · the last/);
    // At the last item End goes nowhere; Home goes back over the missing one.
    await page.keyboard.press('End');
    expect((await state()).label).toBe('Second');
    await page.keyboard.press('Home');
    expect(await state()).toMatchObject({ routine: 'Pedal', label: 'First' });
  } finally {
    await page.context().close();
  }
});
