// The storage layer against Chromium's own localStorage: values survive a
// page load, a full storage drops writes without breaking anything, and a
// storage that refuses access leaves the program on its defaults.
import { describe, expect, test } from 'vitest';
import { useDevSite } from '../support/suite';
import type { BrowserContext, Page } from 'playwright-core';
import { importModules } from '../support/inpage';
import { KEYS } from '../../web/storage/stored';

const site = useDevSite();

const MODULES = { storage: '/web/storage/index.ts', i18n: '/web/texts/i18n.ts' };

async function openPage(context: BrowserContext): Promise<Page> {
  const page = await context.newPage();
  await page.goto(site.dev.url + 'tests/support/blank.html');
  await importModules(page, MODULES);
  return page;
}

// Everything the program reads from storage at start, read in the page.
function readAll(page: Page) {
  return page.evaluate(() => {
    const s = (window as any).mods.storage;
    return {
      presets: s.loadPresets(),
      schemes: s.loadSchemes(),
      scene: s.loadScene(),
      setLabel: s.loadSetLabel(),
      language: s.loadLanguageCode(),
      materialsOpen: s.loadMaterialsOpen(),
      material: s.loadMaterial(),
      showTempo: s.loadShowTempo(),
      haptics: s.loadHaptics(),
      voicing: s.loadVoicing(),
      paused: s.loadPaused(),
      musical: s.loadMusical(),
      measure: s.loadMeasure(),
      accent: s.loadAccent(),
    };
  });
}

const DEFAULTS = {
  presets: [20, 40, 60, 80, 100, 120, 140, 160, 180, 200],
  schemes: [],
  scene: null,
  setLabel: null,
  language: 'en',
  materialsOpen: true,
  material: 1,
  showTempo: false,
  haptics: true,
  voicing: 0,
  paused: false,
  musical: false,
  measure: 4,
  accent: 'soft',
};

const SCENE = [
  { x: 0.25, length: 0.5, material: 4, note: 5, bpm: 28, seq: 1, playing: true },
  { x: 0.75, length: 0.2, material: 1, offset: 0.5, voicing: 3, bpm: 84.5, angle: -0.3, seq: 2 },
];

test('scene, schemes, favourites and settings survive a page load', async () => {
  const context = await site.browser.newContext();
  const page = await openPage(context);
  const stored = await page.evaluate((scene) => {
    const { storage: s, i18n } = (window as any).mods;
    s.saveScene(scene);
    s.savePresets([120, 60, 90]);
    s.saveScheme('Old', [60], []);
    s.saveScheme('  Evening ', [90, 72], scene);
    s.saveSetLabel({ type: 'scheme', name: 'Evening' });
    i18n.setLanguage('es');
    s.saveMaterialsOpen(false);
    s.saveMaterial(10);
    s.saveShowTempo(true);
    s.saveHaptics(false);
    s.saveVoicing(4);
    s.savePaused(true);
    s.saveMusical(true);
    s.saveMeasure(7.6);
    s.saveAccent('off');
    return Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]));
  }, SCENE);

  // The stored forms, as the web engine holds them.
  expect(Object.keys(stored)).toHaveLength(14);
  expect(stored[KEYS.measure]).toBe('8');
  expect(stored[KEYS.paused]).toBe('1');
  expect(stored[KEYS.language]).toBe('es');
  expect(stored[KEYS.presets]).toBe('[120,60,90]');
  expect(stored[KEYS.scene]).toBe(JSON.stringify(SCENE));

  const again = await openPage(context);
  const read = await readAll(again);
  expect(read).toMatchObject({
    presets: [60, 90, 120],
    scene: SCENE,
    setLabel: { type: 'scheme', name: 'Evening' },
    language: 'es',
    materialsOpen: false,
    material: 10,
    showTempo: true,
    haptics: false,
    voicing: 4,
    paused: true,
    musical: true,
    measure: 8,
    accent: 'off',
  });
  expect(read.schemes.map((s: { name: string }) => s.name)).toEqual(['Evening', 'Old']);
  expect(read.schemes[0]).toMatchObject({ presets: [72, 90], balls: SCENE });
  const mute = await again.evaluate(() => {
    const { i18n } = (window as any).mods;
    i18n.loadLanguage();
    return i18n.text('mute');
  });
  expect(mute).toBe('Silencio');

  // Removing a scheme and the set label, and resetting the favourites.
  const after = await again.evaluate(() => {
    const s = (window as any).mods.storage;
    s.deleteScheme('Evening');
    s.saveSetLabel(null);
    s.resetPresets();
    return [s.loadSchemes().length, localStorage.getItem(s.KEYS.setLabel), s.loadPresets()];
  });
  expect(after).toEqual([1, null, DEFAULTS.presets]);
  await context.close();
});

test('a full storage drops writes without an exception, and reads go on working', async () => {
  const context = await site.browser.newContext();
  const page = await openPage(context);
  const outcome = await page.evaluate((scene) => {
    const { storage: s, i18n } = (window as any).mods;
    s.saveScene(scene.slice(0, 1));
    s.saveScheme('Kept', [60], []);
    s.saveMeasure(3);

    // Fill the origin's quota down to the last character.
    let quotaError = '';
    let n = 0;
    for (let chunk = 1 << 21; chunk >= 1;) {
      try {
        localStorage.setItem(`fill${n++}`, 'x'.repeat(chunk));
      } catch (error) {
        quotaError = (error as DOMException).name;
        chunk = Math.floor(chunk / 2);
      }
    }

    const errors: string[] = [];
    const attempt = (f: () => unknown) => {
      try {
        return f();
      } catch (error) {
        errors.push(String(error));
      }
    };
    const returned = attempt(() => s.saveScheme('Lost', [90], scene)) as { name: string }[];
    attempt(() => s.saveScene(scene));
    attempt(() => s.savePresets([100, 110, 120]));
    attempt(() => s.saveSetLabel({ type: 'builtin', id: 'greek' }));
    attempt(() => s.saveMaterial(11));
    attempt(() => i18n.setLanguage('es'));
    return {
      quotaError,
      errors,
      returned: returned.map((x) => x.name),
      schemes: s.loadSchemes().map((x: { name: string }) => x.name),
      scene: s.loadScene(),
      presets: s.loadPresets(),
      setLabel: s.loadSetLabel(),
      measure: s.loadMeasure(),
      mute: i18n.text('mute'),
    };
  }, SCENE);

  expect(outcome.quotaError).toBe('QuotaExceededError');
  expect(outcome.errors).toEqual([]);
  // The caller still gets the list with its new scheme; storage kept the old one.
  expect(outcome.returned).toEqual(['Lost', 'Kept']);
  expect(outcome.schemes).toEqual(['Kept']);
  expect(outcome.scene).toEqual(SCENE.slice(0, 1));
  expect(outcome.presets).toEqual(DEFAULTS.presets);
  expect(outcome.setLabel).toBeNull();
  expect(outcome.measure).toBe(3);
  // The language holds for this run although it could not be stored.
  expect(outcome.mute).toBe('Silencio');
  await context.close();
});

describe('a storage that refuses access', () => {
  test.each([
    [
      'the localStorage getter throws',
      `Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get() { throw new DOMException('denied', 'SecurityError'); },
      });`,
    ],
    [
      'every storage method throws',
      `for (const name of ['getItem', 'setItem', 'removeItem', 'key', 'clear']) {
        Storage.prototype[name] = function () { throw new DOMException('denied', 'SecurityError'); };
      }`,
    ],
  ])('%s: every read gives its default and every write is dropped', async (_, script) => {
    const context = await site.browser.newContext();
    await context.addInitScript(script);
    const page = await openPage(context);
    const refused = await page.evaluate(() => {
      try {
        localStorage.setItem('probe', '1');
        return false;
      } catch {
        return true;
      }
    });
    expect(refused).toBe(true);

    expect(await readAll(page)).toEqual(DEFAULTS);
    const outcome = await page.evaluate((scene) => {
      const { storage: s, i18n } = (window as any).mods;
      const writes = [
        () => s.saveScene(scene),
        () => s.savePresets([1]),
        () => s.resetPresets(),
        () => s.saveScheme('A', [60], scene),
        () => s.deleteScheme('A'),
        () => s.saveSetLabel({ type: 'builtin', id: 'greek' }),
        () => s.saveSetLabel(null),
        () => i18n.setLanguage('es'),
        () => s.saveMaterialsOpen(false),
        () => s.saveMaterial(3),
        () => s.saveShowTempo(true),
        () => s.saveHaptics(false),
        () => s.saveVoicing(2),
        () => s.savePaused(true),
        () => s.saveMusical(true),
        () => s.saveMeasure(6),
        () => s.saveAccent('ring'),
      ];
      const failed: string[] = [];
      for (const write of writes) {
        try {
          write();
        } catch (error) {
          failed.push(String(error));
        }
      }
      return { failed, language: i18n.getLanguage(), mute: i18n.text('mute') };
    }, SCENE);
    expect(outcome).toEqual({ failed: [], language: 'es', mute: 'Silencio' });
    // Nothing persisted: the next start is on the defaults again.
    expect(await readAll(page)).toEqual(DEFAULTS);
    const restart = await page.evaluate(() => (window as any).mods.i18n.loadLanguage());
    expect(restart).toBe('en');
    await context.close();
  });
});
