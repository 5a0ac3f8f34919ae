// A scene as a Standard MIDI File (type 1): a tempo track whose quarters
// are the lead ball's beats (its trainer's steps as tempo events, a
// smooth ramp one on every beat), the time signature from beats per bar,
// the count-in on the drum channel when there is one, and one track per
// ball with a note at every beat it sounds, at its tone and chord as the
// audio engine plays them, louder on its accents; a beat in a silent bar
// has no note. Docs: docs/midi-file.md.
//
// Every ball's notes sit at the ticks its own beat times fall on under
// the lead's tempo map, so a ball at 3 against the lead's 2, or at any
// ratio, lands on its own times, not on a grid of the lead's.
import { clampMaterial, clampVoicing, VOICINGS } from '../audio/clamps';
import { expandClick } from '../audio/click';
import type { AccentMode, ToneRecord } from '../audio/types';
import { initialBallRadius, makeLayout } from '../stage/layout';
import {
  SILENCE_DEFAULTS,
  TRAINER_DEFAULTS,
  type SilenceSettings,
  type TrainerSettings,
} from '../stage/practice-plan';
import { TONE_COUNT, toneFrequency, toneIndexFromLength } from '../stage/scales';
import type { StageLayout } from '../stage/types';
import type { SceneBall } from '../storage';
import { materialName } from '../texts/i18n';
import { planBeats, type Beat, type BeatPlan } from './export-beats';
import { COUNT_NOTES, DRUM_CHANNEL, gmVoice } from './gm-programs';
import { writeSmf, type SmfTrack, type TrackEvent } from './smf-writer';
import { tempoMap, type Anchor, type TempoMap } from './tempo-map';

/**
 * Ticks per quarter. A note off the lead's grid (another ratio, an entry)
 * is rounded to the nearest tick, at most half a tick from the app's time:
 * 30 / (BPM × 3840) s, 0.13 ms at 60 BPM, 0.33 ms for the slowest quarter
 * the file writes (2.5 s, see quartersPerBeat), far below the few
 * milliseconds at which a player hears two strikes as apart. 3840 is
 * divisible by 2, 3, 4, 5, 6, 8, 10, 12 and 16, so the usual ratios land
 * on a tick exactly, and fits the 15 bits a file allows.
 */
export const PPQ = 3840;

/**
 * Velocities of an accented and of a plain beat: a player's velocity
 * curve is about amplitude ∝ (v/127)², and the engine plays a plain beat
 * at 0.6 to 0.7 of an accented one's level, so 90 against 112. A chord's
 * notes share one note's power, as the engine's do (level 1/√n each).
 */
export const ACCENT_VELOCITY = 112;
export const PLAIN_VELOCITY = 90;

// A note ends this far through the gap to its ball's next beat, so that
// the same key struck again is never cut by its own release.
const NOTE_SHARE = 0.9;

// A file's tempo holds at most 16.7 s a quarter; slow leads are written
// in halves or wholes so that no quarter lasts longer than this, which also
// keeps half a tick small.
const LONGEST_QUARTER = 2.5;

export interface MidiExportRequest {
  /** The balls, in their stored form (web/scene/snapshot.ts). */
  scene: readonly SceneBall[];
  /** The length after the count-in: whole bars of the lead, or minutes (one of them). */
  bars?: number;
  minutes?: number;
  countInBars: number;
  /** With practice on, the trainer and silent bars below play as practice plays them. */
  practice: boolean;
  /** Index of the lead ball in `scene`; the first at rest. */
  lead?: number;
  /** Beats per bar (the schedules' measure); 4 when not given. */
  measure?: number;
  accent?: AccentMode;
  trainer?: TrainerSettings;
  silence?: SilenceSettings;
  /** The stage, for a ball whose tone follows its thread; a 1280 × 720 window when not given. */
  layout?: StageLayout;
}

// A ball's tone index: its fixed tone, or the one its thread gives.
function toneOf(ball: SceneBall, layout: StageLayout): number {
  if (ball.note !== undefined) return Math.min(Math.max(Math.round(ball.note), 0), TONE_COUNT - 1);
  return toneIndexFromLength(ball.length * layout.height, layout.minLength, layout.maxLength);
}

/** A ball's tone as playback gives it to the engine. */
export function exportTone(ball: SceneBall, layout: StageLayout): ToneRecord {
  return {
    material: clampMaterial(ball.material),
    fundamental: toneFrequency(toneOf(ball, layout)),
    intervals: VOICINGS[clampVoicing(ball.voicing ?? 0)]!,
  };
}

/** The nearest key of a frequency; the tones of the scale are equal-tempered. */
export function midiNote(frequency: number): number {
  return Math.min(Math.max(Math.round(69 + 12 * Math.log2(frequency / 440)), 0), 127);
}

function length(request: MidiExportRequest): { bars: number } | { minutes: number } {
  const { bars, minutes } = request;
  if ((bars === undefined) === (minutes === undefined)) {
    throw new RangeError('an export is so many bars or so many minutes long');
  }
  if (bars !== undefined) {
    if (!Number.isInteger(bars) || bars < 1) throw new RangeError('bars must be a whole number');
    return { bars };
  }
  if (!(minutes! > 0)) throw new RangeError('minutes must be more than 0');
  return { minutes: minutes! };
}

// The file's quarters a lead beat lasts: 1, or 2 or 4 for a lead so slow
// that its beat would exceed LONGEST_QUARTER.
function quartersPerBeat(plan: BeatPlan): number {
  let longest = 60 / plan.countBpm;
  for (let k = 0; k + 1 < plan.leadBeats.length; k++) {
    longest = Math.max(longest, plan.leadBeats[k + 1]! - plan.leadBeats[k]!);
  }
  for (const q of [1, 2]) if (longest / q <= LONGEST_QUARTER) return q;
  return 4;
}

// Where the two clocks meet: every count and every lead beat on a whole
// beat of the file, the balls' start between them on the lead's entry.
function anchors(plan: BeatPlan, beatTicks: number, leadOffset: number): Anchor[] {
  const points: Anchor[] = [{ tick: 0, time: 0 }];
  const push = (tick: number, time: number): void => {
    if (tick > points[points.length - 1]!.tick) points.push({ tick, time });
  };
  plan.count.forEach((beat, k) => push(k * beatTicks, beat.time));
  const startTick = plan.count.length * beatTicks;
  push(startTick, plan.start);
  const first = startTick + Math.round(leadOffset * beatTicks);
  plan.leadBeats.forEach((time, k) => push(first + k * beatTicks, time));
  return points;
}

function ballTrack(
  beats: readonly Beat[],
  tone: ToneRecord,
  toneIndex: number,
  accent: AccentMode,
  channel: number,
  map: TempoMap,
  endTick: number,
  name: string,
): SmfTrack {
  const voice = gmVoice(tone.material);
  const events: TrackEvent[] = [{ tick: 0, kind: 'name', text: name }];
  if (voice.kind === 'program') {
    events.push({ tick: 0, kind: 'program', channel, program: voice.program });
  }
  const ticks = beats.map((b) => map.tickAt(b.time));
  beats.forEach((beat, i) => {
    const on = ticks[i]!;
    const gap = (ticks[i + 1] ?? on + (i > 0 ? on - ticks[i - 1]! : PPQ)) - on;
    const off = Math.max(on + 1, Math.min(on + Math.round(gap * NOTE_SHARE), endTick));
    const notes = expandClick(beat.accented, tone, accent);
    const base = notes[0]!.loud ? ACCENT_VELOCITY : PLAIN_VELOCITY;
    if (voice.kind === 'drum') {
      // One drum note a beat: a chord on a drum is the same drum.
      const note = toneIndex >= voice.highFrom ? voice.high : voice.low;
      events.push({ tick: on, kind: 'noteOn', channel, note, velocity: base });
      events.push({ tick: off, kind: 'noteOff', channel, note });
      return;
    }
    for (const n of notes) {
      const note = midiNote(n.frequency);
      const velocity = Math.round(base * Math.sqrt(n.level));
      events.push({ tick: on, kind: 'noteOn', channel, note, velocity });
      events.push({ tick: off, kind: 'noteOff', channel, note });
    }
  });
  return { events, endTick };
}

/** The bytes of the MIDI file of a scene played as the app plays it. */
export function midiExport(request: MidiExportRequest): Uint8Array {
  return midiFile(request).bytes;
}

/** The file's bytes and how long it plays, in seconds from its start (the count-in's too). */
export function midiFile(request: MidiExportRequest): { bytes: Uint8Array; seconds: number } {
  const scene = request.scene;
  if (scene.length === 0) throw new RangeError('an empty scene has nothing to export');
  const layout = request.layout ?? makeLayout(1280, 720, initialBallRadius(1280, 720));
  const leadIndex = Math.min(Math.max(Math.round(request.lead ?? 0), 0), scene.length - 1);
  const measure = Math.min(Math.max(Math.round(request.measure ?? 4), 1), 12);
  const accent = request.accent ?? 'soft';
  const balls = scene.map((b) => ({ bpm: b.bpm ?? 60, offsetBeats: b.offset ?? 0 }));
  const plan = planBeats({
    balls,
    lead: leadIndex,
    measure,
    countInBars: Math.max(0, Math.round(request.countInBars)),
    length: length(request),
    practice: request.practice
      ? {
          trainer: request.trainer ?? { ...TRAINER_DEFAULTS },
          silence: request.silence ?? { ...SILENCE_DEFAULTS },
        }
      : null,
  });

  const q = quartersPerBeat(plan);
  const beatTicks = PPQ * q;
  const map = tempoMap(anchors(plan, beatTicks, balls[leadIndex]!.offsetBeats), PPQ);
  const endTick = map.tickAt(plan.end);

  const conductor: TrackEvent[] = [
    { tick: 0, kind: 'name', text: 'Zendula' },
    // Beats of q quarters: a quarter, a half or a whole note.
    { tick: 0, kind: 'timeSignature', beats: measure, denominatorPower: 2 - Math.log2(q) },
    ...map.tempos.map((t) => ({ kind: 'tempo' as const, ...t })),
  ];
  const tracks: SmfTrack[] = [{ events: conductor, endTick }];

  if (plan.count.length > 0) {
    const events: TrackEvent[] = [{ tick: 0, kind: 'name', text: 'Count-in' }];
    plan.count.forEach((beat, k) => {
      const note = beat.accented ? COUNT_NOTES.first : COUNT_NOTES.other;
      const velocity = beat.accented ? ACCENT_VELOCITY : PLAIN_VELOCITY;
      const on = k * beatTicks;
      events.push({ tick: on, kind: 'noteOn', channel: DRUM_CHANNEL, note, velocity });
      events.push({ tick: on + beatTicks / 2, kind: 'noteOff', channel: DRUM_CHANNEL, note });
    });
    tracks.push({ events, endTick });
  }

  // Each pitched ball on a channel of its own (its program), skipping the drums'.
  let nextChannel = 0;
  scene.forEach((ball, i) => {
    const tone = exportTone(ball, layout);
    const toneIndex = toneOf(ball, layout);
    let channel = DRUM_CHANNEL;
    if (gmVoice(tone.material).kind === 'program') {
      if (nextChannel === DRUM_CHANNEL) nextChannel++;
      channel = nextChannel++;
    }
    const name = `${i + 1}. ${materialName(tone.material)}`;
    tracks.push(ballTrack(plan.beats[i]!, tone, toneIndex, accent, channel, map, endTick, name));
  });
  return { bytes: writeSmf(PPQ, tracks), seconds: plan.end };
}
