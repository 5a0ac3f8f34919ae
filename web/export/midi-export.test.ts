// The MIDI file read back by a reader we did not write (npm's midi-file),
// against what the app itself sounds: the real core, scene model, playback
// and practice on a stage whose audio clock the test moves.
import { parseMidi, type MidiData } from 'midi-file';
import { beforeAll, describe, expect, test } from 'vitest';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  ManualAudio,
} from '../../tests/support/stage-fixture';
import type { BeatSchedule } from '../audio/types';
import { Practice } from '../playback/practice';
import { START_DELAY } from '../playback/playback';
import type { Ball } from '../scene/ball';
import { scheduleMeasure } from '../stage/settings';
import type { SilenceSettings, TrainerSettings } from '../stage/practice-plan';
import type { AccentMode } from '../audio/types';
import type { SceneBall } from '../storage';
import { DRUM_CHANNEL, GM_VOICES } from './gm-programs';
import { MAX_DRIFT_US } from './tempo-map';
import { midiExport, midiFile, PPQ, type MidiExportRequest } from './midi-export';

beforeAll(loadCoreForTests);

// ---- The file as a player reads it

interface Note {
  time: number; // seconds from the file's start
  tick: number;
  key: number;
  velocity: number;
  channel: number;
}

interface ReadFile {
  midi: MidiData;
  tempos: { tick: number; us: number }[];
  timeSignature: { numerator: number; denominator: number } | null;
  // Per track after the tempo track: its notes, in order.
  notes: Note[][];
  programs: (number | null)[];
  /** Where the tempo track ends, in seconds. */
  end: number;
}

function read(bytes: Uint8Array): ReadFile {
  const midi = parseMidi(bytes);
  const absolute = midi.tracks.map((events) => {
    let tick = 0;
    return events.map((e) => ({ e, tick: (tick += e.deltaTime) }));
  });
  const tempos: { tick: number; us: number }[] = [];
  let timeSignature: ReadFile['timeSignature'] = null;
  for (const { e, tick } of absolute[0]!) {
    if (e.type === 'setTempo') tempos.push({ tick, us: e.microsecondsPerBeat });
    if (e.type === 'timeSignature') timeSignature = e;
  }
  const ppq = midi.header.ticksPerBeat!;
  const seconds = (tick: number): number => {
    let us = 0;
    for (let i = 0; i < tempos.length; i++) {
      const from = tempos[i]!.tick;
      if (from >= tick) break;
      const to = Math.min(tick, tempos[i + 1]?.tick ?? Infinity);
      us += ((to - from) * tempos[i]!.us) / ppq;
    }
    return us / 1e6;
  };
  const notes = absolute.slice(1).map((events) =>
    events.flatMap(({ e, tick }) =>
      e.type === 'noteOn' && e.velocity > 0
        ? [
            {
              time: seconds(tick),
              tick,
              key: e.noteNumber,
              velocity: e.velocity,
              channel: e.channel,
            },
          ]
        : [],
    ),
  );
  const programs = absolute.slice(1).map((events) => {
    for (const { e } of events) if (e.type === 'programChange') return e.programNumber;
    return null;
  });
  const end = seconds(absolute[0]!.at(-1)!.tick);
  return { midi, tempos, timeSignature, notes, programs, end };
}

// ---- The app, playing the same scene

// Every beat each schedule hands to the voices, kept per schedule.
class RecordingAudio extends ManualAudio {
  readonly bySchedule = new Map<BeatSchedule, { time: number; accented: boolean }[]>();
  override tick(): void {
    if (this.paused) return;
    for (const schedule of this.registry.keys()) {
      const beats = schedule.beats_until(this.time + 0.1);
      let list = this.bySchedule.get(schedule);
      if (!list) this.bySchedule.set(schedule, (list = []));
      for (let i = 0; i + 1 < beats.length; i += 2) {
        list.push({ time: beats[i]!, accented: beats[i + 1]! > 0.5 });
      }
    }
  }
}

interface AppRun {
  // Per ball, the beats it sounds, on the file's clock (0 where the balls start).
  beats: { time: number; accented: boolean }[][];
  tones: { fundamental: number; intervals: readonly number[]; material: number }[];
}

// Opens the scene on a stage, starts every ball together as playback
// does, runs practice's and the engine's timers, and keeps what sounds.
function playInApp(
  scene: readonly SceneBall[],
  seconds: number,
  options: {
    measure?: number;
    trainer?: Partial<TrainerSettings>;
    silence?: Partial<SilenceSettings>;
  } = {},
): AppRun {
  const settings = { ...defaultSettings(), musical: true, measure: options.measure ?? 4 };
  const t = makeStage(1280, 720, settings);
  const audio = new RecordingAudio();
  // The fixture's playback, with this recording clock in place of its own.
  Object.assign(t.playback, { audio });
  const practice = new Practice(t.scene, t.playback, {
    startTimer: false,
    measure: () => scheduleMeasure(settings),
  });
  if (options.trainer) practice.setTrainer({ ...options.trainer, on: true });
  if (options.silence) practice.setSilence({ ...options.silence, on: true });
  const balls: Ball[] = scene.map((entry) => t.scene.createFromRecord(entry));
  for (const b of balls) t.scene.add(b);
  const t0 = audio.time + START_DELAY;
  t.playback.startAll(balls);
  expect(t.scene.lead()).toBe(balls[0]);
  const schedules = balls.map((b) => b.play.schedule!);
  while (audio.time < t0 + seconds + 1) {
    audio.time += 0.02;
    audio.tick();
    practice.poll();
  }
  const beats = schedules.map((s) =>
    (audio.bySchedule.get(s) ?? [])
      // The end read back from a file is within its tempo map's drift of
      // the lead's beat there, which the file leaves out.
      .filter((b) => b.time < t0 + seconds - 1e-4 && !practice.silentAt(b.time))
      .map((b) => ({ time: b.time - t0, accented: b.accented })),
  );
  const tones = balls.map((b) => t.playback.toneRecord(b));
  practice.dispose();
  return { beats, tones };
}

const keyOf = (hz: number): number => Math.round(69 + 12 * Math.log2(hz / 440));

// Half a tick at the slowest quarter a test here writes, plus the tempo
// map's drift: well under the millisecond or so at which two strikes
// layered in a mix are heard apart.
const errorBound = (leadBpm: number): number => 30 / (leadBpm * PPQ) + MAX_DRIFT_US / 1e6;

const ball = (bpm: number, rest: Partial<SceneBall> = {}): SceneBall => ({
  x: 0.5,
  length: 0.4,
  material: 8,
  bpm,
  ...rest,
});

function request(scene: SceneBall[], rest: Partial<MidiExportRequest> = {}): MidiExportRequest {
  return { scene, countInBars: 0, practice: false, bars: 4, ...rest };
}

describe('a scene as a MIDI file', () => {
  test('type 1: a tempo track, one track a ball, the time signature of the bar', () => {
    const scene = [ball(90), ball(135, { material: 1, note: 12 }), ball(60, { material: 9 })];
    const file = read(midiExport(request(scene, { measure: 3, bars: 5 })));
    expect(file.midi.header.format).toBe(1);
    expect(file.midi.header.ticksPerBeat).toBe(PPQ);
    expect(file.midi.tracks).toHaveLength(scene.length + 1);
    expect(file.timeSignature).toMatchObject({ numerator: 3, denominator: 4 });
    // 5 bars of 3 beats of the lead at 90; the others in the same 10 s.
    expect(file.notes.map((n) => n.length)).toEqual([15, 23, 10]);
  });

  test('every beat at the time, key and accent the app sounds, for a 3:2 and an odd ratio', () => {
    // 80 against 120 is 2:3; 97.3 with an entry a third of a beat late
    // is on no tick of the lead's grid at all.
    const scene = [
      ball(80, { note: 5, voicing: 3 }),
      ball(120, { note: 14, material: 5 }),
      ball(97.3, { length: 0.7, material: 7, offset: 0.33, voicing: 2 }),
    ];
    for (const accent of ['ring', 'soft', 'off'] satisfies AccentMode[]) {
      const file = read(midiExport(request(scene, { bars: 6, accent })));
      const seconds = 6 * 4 * (60 / 80);
      const app = playInApp(scene, seconds);
      app.beats.forEach((beats, i) => {
        const notes = file.notes[i]!;
        const chord = app.tones[i]!.intervals;
        expect(notes).toHaveLength(beats.length * chord.length);
        beats.forEach((beat, k) => {
          const struck = notes.slice(k * chord.length, (k + 1) * chord.length);
          const octave = beat.accented && accent === 'ring' ? 12 : 0;
          expect(struck.map((n) => n.key)).toEqual(
            chord.map((c) => keyOf(app.tones[i]!.fundamental) + c + octave),
          );
          for (const n of struck) {
            expect(Math.abs(n.time - beat.time)).toBeLessThan(errorBound(80));
          }
          const loud = beat.accented && accent !== 'off';
          const plain = Math.round(90 / Math.sqrt(Math.sqrt(chord.length)));
          const strong = Math.round(112 / Math.sqrt(Math.sqrt(chord.length)));
          expect(struck[0]!.velocity).toBe(loud ? strong : plain);
        });
      });
    }
  });

  test('a General MIDI program for each pitched instrument, channel 10 for the percussive', () => {
    const scene = GM_VOICES.map((_, material) => ball(60, { material, note: 20 }));
    const file = read(midiExport(request(scene, { bars: 1 })));
    const channels = file.notes.map((notes) => new Set(notes.map((n) => n.channel)));
    GM_VOICES.forEach((voice, i) => {
      expect(channels[i]!.size).toBe(1);
      const [channel] = channels[i]!;
      if (voice.kind === 'drum') {
        expect(channel).toBe(DRUM_CHANNEL);
        expect(file.notes[i]!.every((n) => n.key === voice.high)).toBe(true);
        expect(file.programs[i]).toBeNull();
      } else {
        expect(channel).not.toBe(DRUM_CHANNEL);
        expect(file.programs[i]).toBe(voice.program);
      }
    });
    // Every pitched ball has a channel of its own.
    const pitched = GM_VOICES.flatMap((v, i) => (v.kind === 'program' ? [...channels[i]!] : []));
    expect(new Set(pitched).size).toBe(pitched.length);
    // A wood block low in the scale is the low one.
    const low = read(midiExport(request([ball(60, { material: 0, note: 2 })], { bars: 1 })));
    expect(low.notes[0]![0]!.key).toBe(77);
  });

  test('trainer steps as tempo events on their bar lines, every ratio kept', () => {
    const scene = [ball(100, { note: 10 }), ball(150, { note: 15 })];
    // The start tempo is the lead's own, so that the app scales both balls
    // alike from the first step on.
    const trainer = { from: 100, to: 112, step: 4, bars: 2, mode: 'step' } as const;
    const file = read(
      midiExport(request(scene, { bars: 10, practice: true, trainer: { on: true, ...trainer } })),
    );
    // 100 for bars 1–2, then 104, 108, 112 from bars 3, 5 and 7.
    expect(file.tempos.map((t) => t.tick / PPQ)).toEqual([0, 8, 16, 24]);
    expect(file.tempos.map((t) => Math.round((60e6 / t.us) * 1000) / 1000)).toEqual([
      100, 104, 108, 112,
    ]);
    const app = playInApp(scene, file.end, { trainer });
    app.beats.forEach((beats, i) => {
      expect(file.notes[i]!).toHaveLength(beats.length);
      file.notes[i]!.forEach((n, k) =>
        expect(Math.abs(n.time - beats[k]!.time)).toBeLessThan(errorBound(100)),
      );
    });
  });

  test('a smooth ramp as a tempo event on each beat of it, then held', () => {
    const scene = [ball(100, { note: 10 })];
    // 5 BPM a bar of 4 beats from 100 down to 90: eight beats of ramp.
    const trainer = { from: 100, to: 90, step: 5, bars: 1, mode: 'smooth' } as const;
    const file = read(
      midiExport(request(scene, { bars: 6, practice: true, trainer: { on: true, ...trainer } })),
    );
    const app = playInApp(scene, file.end, { trainer });
    const beats = app.beats[0]!;
    expect(file.notes[0]!).toHaveLength(beats.length);
    file.notes[0]!.forEach((n, k) =>
      expect(Math.abs(n.time - beats[k]!.time)).toBeLessThan(errorBound(90)),
    );
    const ramp = file.tempos.slice(0, 9);
    expect(ramp.map((t) => t.tick / PPQ)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8]);
    ramp.forEach((t, k) => expect(t.us / 1e6).toBeCloseTo(beats[k + 1]!.time - beats[k]!.time, 5));
    // Held at 90 after: only the map's rare corrections of its rounding.
    for (const t of file.tempos.slice(9)) expect(60e6 / t.us).toBeCloseTo(90, 2);
    expect(file.tempos.length).toBeLessThan(12);
  });

  test('a silent bar has no notes; a count-in counts on the drum channel before the balls', () => {
    const scene = [ball(120, { note: 8 }), ball(180, { material: 3 })];
    const silence = { play: 2, rest: 1 };
    const made = midiFile(
      request(scene, {
        bars: 9,
        countInBars: 2,
        practice: true,
        silence: { on: true, ...silence },
      }),
    );
    const file = read(made.bytes);
    // The length told is the file's own: the count's 4 s and 9 bars of 2 s.
    expect(made.seconds).toBeCloseTo(22, 6);
    expect(Math.abs(file.end - made.seconds)).toBeLessThan(MAX_DRIFT_US / 1e6);
    expect(file.midi.tracks).toHaveLength(scene.length + 2);
    const [count, ...balls] = file.notes;
    expect(count!.map((n) => n.key)).toEqual([34, 33, 33, 33, 34, 33, 33, 33]);
    expect(count!.every((n) => n.channel === DRUM_CHANNEL)).toBe(true);
    // The balls come in after the count's 8 beats at the lead's 120.
    const app = playInApp(scene, 9 * 2, { silence });
    app.beats.forEach((beats, i) => {
      // 9 bars, 3 of them silent.
      expect(balls[i]!).toHaveLength(i === 0 ? 6 * 4 : 6 * 6);
      balls[i]!.forEach((n, k) =>
        expect(Math.abs(n.time - 4 - beats[k]!.time)).toBeLessThan(errorBound(120)),
      );
    });
    expect(balls[0]![0]!.tick).toBe(8 * PPQ);
  });

  test('minutes, a slow lead written in longer notes, and the lengths refused', () => {
    const file = read(midiExport(request([ball(5, { note: 3 })], { bars: undefined, minutes: 2 })));
    // 5 BPM: a beat of 12 s is written as a whole note of 12 s.
    expect(file.timeSignature).toMatchObject({ numerator: 4, denominator: 1 });
    expect(file.notes[0]!).toHaveLength(10);
    file.notes[0]!.forEach((n, k) => expect(n.time).toBeCloseTo(12 * k, 5));
    for (const bad of [{}, { bars: 0 }, { bars: 1.5 }, { minutes: 0 }, { bars: 2, minutes: 1 }]) {
      expect(() => midiExport({ ...request([ball(60)]), bars: undefined, ...bad })).toThrow(
        RangeError,
      );
    }
    expect(() => midiExport(request([ball(300)], { bars: 5000 }))).toThrow(/60 minutes/);
    expect(() => midiExport(request([]))).toThrow(RangeError);
  });
});
