// Random stored texts under every key: no read may throw, and every value
// read back must be of its type and in its range, down to each field of
// each record. Seeded, so a failure repeats.
import { expect, test } from 'vitest';
import { KEYS } from './stored';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { storedSceneBall, type SceneBall } from './scene';
import type { Scheme } from './schemes';
import * as settings from './settings';
import {
  deleteScheme,
  loadPresets,
  loadScene,
  loadSchemes,
  loadSetLabel,
  saveScene,
  saveScheme,
} from './settings';
import { useStorage } from './store';

function seeded(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const random = seeded(0x5eed);
const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)]!;

// Stands for a number JSON.stringify cannot write; replaced in the text by
// 1e999, which JSON.parse reads as Infinity.
const OVERFLOW = '§overflow§';

const NUMBERS = [
  0, -0, 1, -1, 0.5, 2.5, -2.5, 0.99, 1.5, 12, 25, 300, 300.4, 1e308, -1e308, 5e-324,
];
const WORDS = [
  '',
  ' ',
  'NaN',
  'Infinity',
  '-Infinity',
  '1e999',
  ' 7 ',
  '0x1F',
  '1',
  '0',
  'true',
  'null',
  'en',
  'es',
  'ring',
  'soft',
  'off',
  'builtin',
  'scheme',
  '__proto__',
  'Ärger ♩',
  '\u0000',
];
const FIELDS = [
  'x',
  'length',
  'material',
  'note',
  'offset',
  'voicing',
  'bpm',
  'angle',
  'seq',
  'playing',
  'name',
  'presets',
  'balls',
  'savedAt',
  'type',
  'id',
  '__proto__',
  'constructor',
  'toString',
];

function randomNumber(): number | string {
  const r = random();
  if (r < 0.1) return OVERFLOW;
  if (r < 0.4) return pick(NUMBERS);
  if (r < 0.7) return Math.round((random() - 0.3) * 400);
  return (random() - 0.3) * 10 ** Math.floor(random() * 6 - 2);
}

function randomValue(depth: number): unknown {
  const r = random();
  if (r < 0.1) return null;
  if (r < 0.2) return random() < 0.5;
  if (r < 0.45) return randomNumber();
  if (r < 0.6) return pick(WORDS);
  if (depth <= 0 || r < 0.8) {
    if (depth <= 0) return randomNumber();
    return Array.from({ length: Math.floor(random() * 5) }, () => randomValue(depth - 1));
  }
  const object: Record<string, unknown> = {};
  const size = Math.floor(random() * 8);
  for (let i = 0; i < size; i++) object[pick(FIELDS)] = randomValue(depth - 1);
  return object;
}

// A value near the stored shapes, so that the field rules deep inside get
// exercised and not just the outer type checks.
function plausibleBall(): unknown {
  const ball: Record<string, unknown> = {};
  for (const field of FIELDS.slice(0, 10)) {
    if (random() < 0.8) ball[field] = random() < 0.7 ? randomNumber() : randomValue(1);
  }
  if (random() < 0.3) ball.playing = true;
  return random() < 0.9 ? ball : randomValue(2);
}

function plausibleScheme(): unknown {
  return {
    name: random() < 0.8 ? pick(['A', ' B ', '  ', 'Morning', '']) : randomValue(1),
    presets: random() < 0.8 ? Array.from({ length: 4 }, randomNumber) : randomValue(1),
    balls: random() < 0.8 ? Array.from({ length: 3 }, plausibleBall) : randomValue(1),
    savedAt: random() < 0.7 ? Math.floor(random() * 5) : randomValue(1),
  };
}

function plausible(key: string): unknown {
  switch (key) {
    case KEYS.scene:
      return Array.from({ length: Math.floor(random() * 6) }, plausibleBall);
    case KEYS.schemes:
      return Array.from({ length: Math.floor(random() * 5) }, plausibleScheme);
    case KEYS.presets:
      return Array.from({ length: Math.floor(random() * 6) }, () =>
        random() < 0.8 ? randomNumber() : randomValue(1),
      );
    case KEYS.setLabel:
      return {
        type: pick(['builtin', 'scheme', 'other']),
        [pick(['id', 'name'])]: random() < 0.6 ? pick(WORDS) : randomValue(0),
      };
    default:
      return randomNumber();
  }
}

function toText(value: unknown): string {
  return JSON.stringify(value).replaceAll(`"${OVERFLOW}"`, pick(['1e999', '-1e999']));
}

function randomText(key: string): string | null {
  const r = random();
  if (r < 0.08) return null;
  if (r < 0.2) return pick(WORDS);
  if (r < 0.5) return toText(randomValue(3));
  const text = toText(plausible(key));
  // Now and then a broken text: cut short, or with a stray character.
  if (r < 0.6) return text.slice(0, Math.floor(random() * text.length));
  if (r < 0.65) return text + pick(['}', ',', 'x', ']']);
  return text;
}

const inRange = (v: unknown, lo: number, hi: number) => typeof v === 'number' && v >= lo && v <= hi;
const whole = (v: unknown, lo: number, hi = Number.MAX_VALUE) =>
  Number.isInteger(v) && inRange(v, lo, hi);
const ORDER = [
  'x',
  'length',
  'material',
  'note',
  'offset',
  'voicing',
  'bpm',
  'angle',
  'seq',
  'playing',
];

// Violations are collected rather than asserted one by one: thousands of
// expect calls would make this test slow, and the first few say enough.
const problems: string[] = [];
let where = '';

function check(ok: boolean, what: string, value: unknown): void {
  if (!ok && problems.length < 20) problems.push(`${where}: ${what} ${JSON.stringify(value)}`);
}

function checkTempos(list: unknown): void {
  check(Array.isArray(list), 'tempo list', list);
  if (!Array.isArray(list)) return;
  list.forEach((t: unknown, i) => {
    check(whole(t, 1, 300), 'tempo', t);
    if (i > 0) check((t as number) >= list[i - 1], 'tempo order', list);
  });
}

function checkBall(ball: SceneBall): void {
  const keys = Object.keys(ball);
  check(keys.join() === ORDER.filter((k) => keys.includes(k)).join(), 'field order', keys);
  check(inRange(ball.x, 0, 1), 'x', ball);
  check(inRange(ball.length, 0.02, 0.9), 'length', ball);
  check(whole(ball.material, 0), 'material', ball);
  if ('note' in ball) check(whole(ball.note, 0), 'note', ball);
  if ('offset' in ball) check(inRange(ball.offset, 0, 0.99), 'offset', ball);
  if ('voicing' in ball) check(whole(ball.voicing, 0), 'voicing', ball);
  if ('bpm' in ball) check(inRange(ball.bpm, 1, 300), 'bpm', ball);
  if ('angle' in ball) check(inRange(ball.angle, -Math.PI / 2, Math.PI / 2), 'angle', ball);
  if ('seq' in ball) check(whole(ball.seq, 1), 'seq', ball);
  if ('playing' in ball) check(ball.playing === true, 'playing', ball);
}

function checkSchemes(schemes: Scheme[]): void {
  schemes.forEach((scheme, i) => {
    check(Object.keys(scheme).join() === 'name,presets,balls,savedAt', 'scheme fields', scheme);
    check(
      typeof scheme.name === 'string' && scheme.name !== '' && scheme.name === scheme.name.trim(),
      'scheme name',
      scheme.name,
    );
    checkTempos(scheme.presets);
    check(Array.isArray(scheme.balls), 'scheme balls', scheme.balls);
    scheme.balls.forEach(checkBall);
    check(Number.isFinite(scheme.savedAt), 'savedAt', scheme.savedAt);
    if (i > 0) check(scheme.savedAt <= schemes[i - 1]!.savedAt, 'scheme order', schemes);
  });
}

function checkEveryRead(): void {
  checkTempos(loadPresets());
  checkSchemes(loadSchemes());
  const scene = loadScene();
  check(scene === null || Array.isArray(scene), 'scene', scene);
  scene?.forEach(checkBall);
  const label = loadSetLabel();
  check(
    label === null ||
      (Object.keys(label).length === 2 &&
        ((label.type === 'builtin' && typeof label.id === 'string') ||
          (label.type === 'scheme' && typeof label.name === 'string'))),
    'set label',
    label,
  );
  const language = settings.loadLanguageCode();
  check(language === 'en' || language === 'es', 'language', language);
  const accent = settings.loadAccent();
  check(['ring', 'soft', 'off'].includes(accent), 'accent', accent);
  check(whole(settings.loadMaterial(), 0, 11), 'material', settings.loadMaterial());
  check(whole(settings.loadVoicing(), 0, 5), 'voicing', settings.loadVoicing());
  check(whole(settings.loadMeasure(), 1, 12), 'measure', settings.loadMeasure());
  const flags = [
    settings.loadMaterialsOpen(),
    settings.loadShowTempo(),
    settings.loadHaptics(),
    settings.loadPaused(),
    settings.loadMusical(),
  ];
  check(
    flags.every((f) => typeof f === 'boolean'),
    'flags',
    flags,
  );
}

test('random stored texts never break a read, and every value read is in range', () => {
  for (let round = 0; round < 300; round++) {
    const storage = new MemoryStorage();
    for (const key of Object.values(KEYS)) {
      const text = randomText(key);
      if (text !== null) storage.items.set(key, text);
    }
    useStorage(storage);
    where = `round ${round}`;
    checkEveryRead();

    // What was read can be written back and reads the same again (less the
    // optional fields that hold a new ball's values, which are not written).
    const scene = loadScene();
    if (scene !== null) {
      saveScene(scene);
      const again = JSON.stringify(loadScene());
      check(again === JSON.stringify(scene.map(storedSceneBall)), 'scene written back', again);
    }
    // Saving and deleting schemes over whatever was stored keeps the list valid.
    where = `round ${round}, after writing`;
    checkSchemes(saveScheme(pick(['A', ' B ', 'C']), loadPresets(), scene ?? []));
    checkSchemes(deleteScheme(pick(['A', 'B', 'Morning'])));
    checkEveryRead();
  }
  expect(problems).toEqual([]);
});
