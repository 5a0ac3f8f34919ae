// The stored names and forms, pinned. The keys and texts below are spelled
// out on purpose, unlike everywhere else: they stand for what users'
// profiles hold today, which must go on loading, and be written again byte
// for byte, whatever the table becomes.
import { beforeEach, describe, expect, test } from 'vitest';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { useStorage } from './store';
import { KEYS, loadStored, saveStored, STORED, type StoredInput, type StoredName } from './stored';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  useStorage(storage);
});

const SCENE_TEXT =
  '[{"x":0.25,"length":0.5,"material":4,"note":5,"bpm":28,"seq":1,"playing":true},' +
  '{"x":0.75,"length":0.2,"material":1,"offset":0.5,"voicing":3,"bpm":84.5,"angle":-0.3,"seq":2}]';
const SCENE = [
  { x: 0.25, length: 0.5, material: 4, note: 5, bpm: 28, seq: 1, playing: true },
  { x: 0.75, length: 0.2, material: 1, offset: 0.5, voicing: 3, bpm: 84.5, angle: -0.3, seq: 2 },
];

const LOG_TEXT = [
  '{"start":"2026-12-30T18:04:05.250Z","seconds":754.5,"scheme":"Evening","hits":412,' +
    '"meanMs":-6.5,"spreadMs":11.2,"silentMeanMs":-14,"routine":"Warm-up","topBpm":132}',
  '{"start":"2026-12-31T09:00:00.000Z","seconds":30,"scheme":null,"hits":0,' +
    '"meanMs":null,"spreadMs":null,"silentMeanMs":null,"routine":null,"topBpm":null}',
];
const NO_LISTENING = {
  scheme: null,
  hits: 0,
  meanMs: null,
  spreadMs: null,
  silentMeanMs: null,
  routine: null,
  topBpm: null,
};

// A profile as the program writes it: every entry, by its key, with its
// stored text and the value it loads as.
const PROFILE: [StoredName, string, string, unknown][] = [
  ['presets', 'metronome.presets.v2', '[60,90,120]', [60, 90, 120]],
  [
    'schemes',
    'metronome.configs.v1',
    `[{"name":"Evening","presets":[72,90],"balls":${SCENE_TEXT},"savedAt":1700000000000},` +
      '{"name":"Old","presets":[60],"balls":[],"savedAt":0}]',
    [
      { name: 'Evening', presets: [72, 90], balls: SCENE, savedAt: 1700000000000 },
      { name: 'Old', presets: [60], balls: [], savedAt: 0 },
    ],
  ],
  [
    'routines',
    'metronome.routines.v1',
    '[{"name":"Warm-up","loop":true,"items":[{"scheme":"Evening","bars":8},' +
      '{"scheme":"Gone","minutes":2.5}]},{"name":"Empty","loop":false,"items":[]}]',
    [
      {
        name: 'Warm-up',
        loop: true,
        items: [
          { scheme: 'Evening', bars: 8 },
          { scheme: 'Gone', minutes: 2.5 },
        ],
      },
      { name: 'Empty', loop: false, items: [] },
    ],
  ],
  ['scene', 'metronome.scene.v1', SCENE_TEXT, SCENE],
  ['language', 'metronome.lang.v1', 'es', 'es'],
  ['materialsOpen', 'metronome.materialsopen.v1', '0', false],
  ['material', 'metronome.material.v1', '10', 10],
  ['showTempo', 'metronome.showtempo.v1', '1', true],
  ['haptics', 'metronome.haptics.v1', '0', false],
  ['voicing', 'metronome.voicing.v1', '4', 4],
  ['paused', 'metronome.paused.v1', '1', true],
  [
    'setLabel',
    'metronome.setname.v1',
    '{"type":"scheme","name":"Evening"}',
    { type: 'scheme', name: 'Evening' },
  ],
  ['musical', 'metronome.musical.v1', '1', true],
  ['measure', 'metronome.measure.v1', '7', 7],
  ['accent', 'metronome.accent.v1', 'ring', 'ring'],
  [
    'trainer',
    'metronome.trainer.v1',
    '{"on":true,"from":60,"to":90.5,"step":2.5,"bars":8,"mode":"smooth"}',
    { on: true, from: 60, to: 90.5, step: 2.5, bars: 8, mode: 'smooth' },
  ],
  [
    'silence',
    'metronome.silence.v1',
    '{"on":true,"play":2,"rest":1}',
    { on: true, play: 2, rest: 1 },
  ],
  [
    'mute',
    'metronome.mute.v1',
    '{"on":true,"chance":10,"to":62.5,"minutes":20,"unit":"beat","each":true,"hide":true}',
    { on: true, chance: 10, to: 62.5, minutes: 20, unit: 'beat', each: true, hide: true },
  ],
  ['showCount', 'metronome.showcount.v1', '1', true],
  ['countIn', 'metronome.countin.v1', '{"bars":2}', { bars: 2 }],
  ['timer', 'metronome.timer.v1', '2.5', 2.5],
  ['pictureDelay', 'metronome.avoffset.v1', '-37.5', -37.5],
  [
    'listen',
    'metronome.listen.v1',
    '{"on":true,"roundTripMs":41.5,"engineMs":38.2}',
    { on: true, roundTripMs: 41.5, engineMs: 38.2 },
  ],
  ['listenMatch', 'metronome.listenmatch.v1', '3', 3],
  [
    'log',
    'metronome.log.v1',
    `[${LOG_TEXT[0]},${LOG_TEXT[1]}]`,
    [
      {
        start: '2026-12-30T18:04:05.250Z',
        seconds: 754.5,
        scheme: 'Evening',
        hits: 412,
        meanMs: -6.5,
        spreadMs: 11.2,
        silentMeanMs: -14,
        routine: 'Warm-up',
        topBpm: 132,
      },
      {
        start: '2026-12-31T09:00:00.000Z',
        seconds: 30,
        scheme: null,
        hits: 0,
        meanMs: null,
        spreadMs: null,
        silentMeanMs: null,
        routine: null,
        topBpm: null,
      },
    ],
  ],
];

describe("a user's stored profile", () => {
  test('has a key for every entry, and the table no other', () => {
    expect(Object.fromEntries(PROFILE.map(([name, key]) => [name, key]))).toEqual(KEYS);
    expect(PROFILE.map(([name]) => name).sort()).toEqual(Object.keys(STORED).sort());
  });

  test.each(PROFILE)(
    '%s (%s) loads, and is written again as the same text',
    (name, key, text, value) => {
      storage.items.set(key, text);
      const loaded = loadStored(name);
      expect(loaded).toEqual(value);
      storage.items.clear();
      saveStored(name, loaded as StoredInput<StoredName>);
      expect(storage.items.get(key)).toBe(text);
    },
  );
});

// Older or odder texts the loaders have always accepted.
describe('odd stored forms', () => {
  test.each([
    ['measure', 'metronome.measure.v1', '7.6', 8],
    ['measure', 'metronome.measure.v1', '', 1],
    ['material', 'metronome.material.v1', 'gong', 0],
    ['presets', 'metronome.presets.v2', '[300.4,"x",0,150]', [1, 150, 300]],
    [
      'schemes',
      'metronome.configs.v1',
      '[{"name":" Before times ","presets":[90]},{"presets":[60]}]',
      [{ name: 'Before times', presets: [90], balls: [], savedAt: 0 }],
    ],
    [
      'scene',
      'metronome.scene.v1',
      '[{"x":0.5,"length":0.4,"material":2},{"x":"left"},{"x":2,"length":0.01,"seq":0}]',
      [
        { x: 0.5, length: 0.4, material: 2 },
        { x: 1, length: 0.02, material: 0 },
      ],
    ],
    ['language', 'metronome.lang.v1', 'ES', null],
    ['routines', 'metronome.routines.v1', '{"name":"x"}', []],
    [
      'routines',
      'metronome.routines.v1',
      // Bars and minutes clamped, an item without a scheme or a length
      // dropped alone, a routine without a name or of a name taken skipped.
      '[{"name":" Scales ","loop":"yes","items":[{"scheme":"A","bars":0},' +
        '{"scheme":"B","bars":1500.4},{"scheme":"C","minutes":0.1},{"scheme":"D","minutes":400},' +
        '{"scheme":"","bars":4},{"bars":4},{"scheme":"E"},{"scheme":"F","bars":"4"},7]},' +
        '{"items":[]},{"name":"Scales","loop":true,"items":[]},{"name":"Lone","items":"x"}]',
      [
        {
          name: 'Scales',
          loop: false,
          items: [
            { scheme: 'A', bars: 1 },
            { scheme: 'B', bars: 999 },
            { scheme: 'C', minutes: 0.5 },
            { scheme: 'D', minutes: 120 },
          ],
        },
        { name: 'Lone', loop: false, items: [] },
      ],
    ],
    ['haptics', 'metronome.haptics.v1', 'true', false],
    ['pictureDelay', 'metronome.avoffset.v1', ' ', 0],
    [
      'setLabel',
      'metronome.setname.v1',
      '{"type":"builtin","id":"greek","name":"x"}',
      { type: 'builtin', id: 'greek' },
    ],
    [
      'trainer',
      'metronome.trainer.v1',
      '{"on":true,"from":"90","to":500}',
      { on: true, from: 80, to: 300, step: 4, bars: 4, mode: 'step' },
    ],
    ['countIn', 'metronome.countin.v1', '{"bars":5}', { bars: 0 }],
    ['countIn', 'metronome.countin.v1', '{"bars":-1}', { bars: 0 }],
    ['countIn', 'metronome.countin.v1', '{"bars":2.5}', { bars: 0 }],
    ['countIn', 'metronome.countin.v1', '{"bars":"3"}', { bars: 0 }],
    ['countIn', 'metronome.countin.v1', '[3]', { bars: 0 }],
    ['countIn', 'metronome.countin.v1', '{"bars":4}', { bars: 4 }],
    [
      'listen',
      'metronome.listen.v1',
      '{"on":true}',
      { on: true, roundTripMs: null, engineMs: null },
    ],
    [
      'listen',
      'metronome.listen.v1',
      '{"on":1,"roundTripMs":30}',
      { on: false, roundTripMs: 30, engineMs: null },
    ],
    [
      'listen',
      'metronome.listen.v1',
      '{"on":true,"roundTripMs":"30"}',
      { on: true, roundTripMs: null, engineMs: null },
    ],
    [
      'listen',
      'metronome.listen.v1',
      '{"on":true,"roundTripMs":-2}',
      { on: true, roundTripMs: null, engineMs: null },
    ],
    [
      'listen',
      'metronome.listen.v1',
      '{"on":true,"roundTripMs":5000}',
      { on: true, roundTripMs: null, engineMs: null },
    ],
    [
      'listen',
      'metronome.listen.v1',
      '{"on":true,"roundTripMs":30,"engineMs":"12"}',
      { on: true, roundTripMs: 30, engineMs: null },
    ],
    [
      'listen',
      'metronome.listen.v1',
      '[true,30]',
      { on: false, roundTripMs: null, engineMs: null },
    ],
    [
      'listen',
      'metronome.listen.v1',
      '{"on":false,"roundTripMs":0}',
      { on: false, roundTripMs: 0, engineMs: null },
    ],
    ['listenMatch', 'metronome.listenmatch.v1', 'lead', 'lead'],
    ['listenMatch', 'metronome.listenmatch.v1', '12', 12],
    ['listenMatch', 'metronome.listenmatch.v1', '13', 'every'],
    ['listenMatch', 'metronome.listenmatch.v1', '0', 'every'],
    ['listenMatch', 'metronome.listenmatch.v1', '2.5', 'every'],
    ['listenMatch', 'metronome.listenmatch.v1', '03', 'every'],
    ['listenMatch', 'metronome.listenmatch.v1', 'Lead', 'every'],
    ['log', 'metronome.log.v1', '{"start":"2026-12-30T18:04:05Z"}', []],
    // A session without a readable start or length is dropped, its
    // neighbours kept; fields written before routines existed, or of the
    // wrong type, read as none.
    [
      'log',
      'metronome.log.v1',
      `[{"start":"yesterday","seconds":5},${LOG_TEXT[1]},{"start":"2026-12-31T10:00:00Z"},` +
        '{"start":"2026-12-31T11:00:00Z","seconds":-1},"x",null,' +
        '{"start":"2026-12-31T12:00:00Z","seconds":60,"scheme":7,"hits":"9","meanMs":"3",' +
        '"spreadMs":4,"silentMeanMs":true,"topBpm":900}]',
      [
        { start: '2026-12-31T09:00:00.000Z', seconds: 30, ...NO_LISTENING },
        {
          start: '2026-12-31T12:00:00Z',
          seconds: 60,
          ...NO_LISTENING,
          spreadMs: 4,
          topBpm: 300,
        },
      ],
    ],
    [
      'mute',
      'metronome.mute.v1',
      '{"on":1,"chance":150,"to":-5,"minutes":500,"unit":"bars","each":"yes","hide":true}',
      { on: false, chance: 100, to: 0, minutes: 120, unit: 'bar', each: false, hide: true },
    ],
    [
      'mute',
      'metronome.mute.v1',
      '{"on":true,"chance":"50","to":null,"minutes":-1,"unit":"beat"}',
      { on: true, chance: 25, to: 25, minutes: 0, unit: 'beat', each: false, hide: false },
    ],
    [
      'mute',
      'metronome.mute.v1',
      '[50]',
      { on: false, chance: 25, to: 25, minutes: 0, unit: 'bar', each: false, hide: false },
    ],
  ] as [StoredName, string, string, unknown][])('%s stored as %s %j', (name, key, text, value) => {
    storage.items.set(key, text);
    expect(loadStored(name)).toEqual(value);
  });
});

// What a first start writes for each entry. The scene and the language have
// no stored default (none stored: the stage places its ball, the desktop's
// locale chooses), so an empty scene and English stand in for them; no set
// label removes its key.
describe('the defaults, written', () => {
  test.each([
    ['presets', 'metronome.presets.v2', '[20,40,60,80,100,120,140,160,180,200]'],
    ['schemes', 'metronome.configs.v1', '[]'],
    ['routines', 'metronome.routines.v1', '[]'],
    ['materialsOpen', 'metronome.materialsopen.v1', '1'],
    ['material', 'metronome.material.v1', '1'],
    ['showTempo', 'metronome.showtempo.v1', '0'],
    ['haptics', 'metronome.haptics.v1', '1'],
    ['voicing', 'metronome.voicing.v1', '0'],
    ['paused', 'metronome.paused.v1', '0'],
    ['setLabel', 'metronome.setname.v1', null],
    ['musical', 'metronome.musical.v1', '0'],
    ['measure', 'metronome.measure.v1', '4'],
    ['accent', 'metronome.accent.v1', 'soft'],
    [
      'trainer',
      'metronome.trainer.v1',
      '{"on":false,"from":80,"to":120,"step":4,"bars":4,"mode":"step"}',
    ],
    ['silence', 'metronome.silence.v1', '{"on":false,"play":3,"rest":1}'],
    ['showCount', 'metronome.showcount.v1', '0'],
    ['countIn', 'metronome.countin.v1', '{"bars":0}'],
    [
      'mute',
      'metronome.mute.v1',
      '{"on":false,"chance":25,"to":25,"minutes":0,"unit":"bar","each":false,"hide":false}',
    ],
    ['timer', 'metronome.timer.v1', '0'],
    ['pictureDelay', 'metronome.avoffset.v1', '0'],
    ['listen', 'metronome.listen.v1', '{"on":false,"roundTripMs":null,"engineMs":null}'],
    ['listenMatch', 'metronome.listenmatch.v1', 'every'],
    ['log', 'metronome.log.v1', '[]'],
  ] as [StoredName, string, string | null][])('%s as %s %j', (name, key, text) => {
    storage.items.set(key, 'stale');
    const entry = STORED[name];
    expect(entry.parse(null)).toEqual(entry.fallback);
    saveStored(name, entry.fallback as StoredInput<StoredName>);
    expect(storage.items.get(key) ?? null).toBe(text);
  });

  test('the log keeps its newest 1,000 sessions, read or written', () => {
    const sessions = Array.from({ length: 1003 }, (_, i) => ({
      start: new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString(),
      seconds: i,
      ...NO_LISTENING,
    }));
    saveStored('log', sessions);
    const written = JSON.parse(storage.items.get('metronome.log.v1')!) as { seconds: number }[];
    expect(written.map((s) => s.seconds)).toEqual(sessions.slice(3).map((s) => s.seconds));
    storage.items.set('metronome.log.v1', JSON.stringify(sessions));
    const read = loadStored('log');
    expect(read).toHaveLength(1000);
    expect(read[0]).toEqual(sessions[3]);
    expect(read[999]).toEqual(sessions[1002]);
  });

  test('an empty scene and English are written as themselves', () => {
    saveStored('scene', []);
    saveStored('language', 'en');
    expect(storage.items.get('metronome.scene.v1')).toBe('[]');
    expect(storage.items.get('metronome.lang.v1')).toBe('en');
  });
});
