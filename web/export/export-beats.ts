// The beats of an export: every time at which the app sounds a ball of the
// scene, from the core's beat schedules as playback lays them (every ball
// started together on one beat 0, each after its own entry), with the
// count-in before them and, with practice on, the trainer's steps or ramp
// and the silent bars on the lead's bars as practice.ts gives them to the
// beat clocks. Nothing here is a clock of its own: the times are the
// core's.
import { WasmSchedule } from '../core';
import { planCount } from '../playback/count-in';
import {
  barIndex,
  isSilentBar,
  smoothSlope,
  stepCount,
  tempoAtLevel,
  type SilenceSettings,
  type TrainerSettings,
} from '../stage/practice-plan';

/** The longest export, in seconds of sound after the count-in. */
export const MAX_EXPORT_SECONDS = 60 * 60;

export interface BeatBall {
  bpm: number;
  offsetBeats: number;
}

export interface BeatRequest {
  balls: readonly BeatBall[];
  /** Index of the lead ball: its bars are the export's and practice's. */
  lead: number;
  measure: number;
  countInBars: number;
  /** The length after the count-in: whole bars of the lead, or minutes. */
  length: { bars: number } | { minutes: number };
  /** What practice does, or null with practice off. */
  practice: { trainer: TrainerSettings; silence: SilenceSettings } | null;
}

export interface Beat {
  time: number;
  accented: boolean;
}

export interface BeatPlan {
  /** The count-in's strikes (the bar's first accented), and its tempo. */
  count: readonly Beat[];
  countBpm: number;
  /** Where the balls come in: the count's end, 0 without one. */
  start: number;
  /** Where the export ends; no beat at or after it is kept. */
  end: number;
  /** Each ball's beats that sound, in order; beats in a silent bar are not here. */
  beats: readonly (readonly Beat[])[];
  /** Every beat of the lead before the end, silent ones too, and the one after: the file's quarters. */
  leadBeats: readonly number[];
}

const clampTempo = (bpm: number): number => Math.min(Math.max(bpm, 1), 300);

export function planBeats(request: BeatRequest): BeatPlan {
  const { balls, measure } = request;
  const leadBall = balls[request.lead];
  if (!leadBall) throw new RangeError('an export needs its lead ball');
  const count =
    request.countInBars > 0
      ? planCount(leadBall.bpm, measure, request.countInBars, 0)
      : { strikes: [], end: 0 };
  const start = count.end;
  const schedules = balls.map(
    (b) => new WasmSchedule(b.bpm, start + b.offsetBeats * (60 / b.bpm), measure),
  );
  try {
    const lead = schedules[request.lead]!;
    const practice = request.practice;
    const silence = practice?.silence.on ? practice.silence : null;
    const heard: Beat[][] = balls.map(() => []);
    const leadBeats: number[] = [];
    // Bar 1 of practice is the lead's beat 0 (it starts with practice on).
    const silentAt = (t: number): boolean =>
      silence !== null && isSilentBar(silence, barIndex(lead.phase_at(t), 0, measure));
    // Hands out every ball's beats before t, as the engine takes them;
    // called before each tempo change, while the lead's clock still holds
    // the pieces those beats fall in.
    const takeUntil = (t: number): void => {
      schedules.forEach((schedule, i) => {
        const pairs = schedule.beats_until(t);
        for (let k = 0; k + 1 < pairs.length; k += 2) {
          const time = pairs[k]!;
          if (i === request.lead) leadBeats.push(time);
          if (!silentAt(time)) heard[i]!.push({ time, accented: pairs[k + 1]! > 0.5 });
        }
      });
    };

    const minutesEnd = 'minutes' in request.length ? start + request.length.minutes * 60 : Infinity;
    const barsLength = 'bars' in request.length ? request.length.bars : Infinity;
    const trainer = practice?.trainer.on ? practice.trainer : null;
    if (trainer) {
      const bpms = balls.map((b) => b.bpm);
      const t1 = lead.beat_time(0);
      if (trainer.mode === 'smooth') {
        const slope =
          Math.abs(smoothSlope(trainer, measure)) * Math.sign(trainer.to - trainer.from);
        schedules.forEach((schedule, i) => {
          const ratio = bpms[i]! / leadBall.bpm;
          schedule.change_at(
            t1,
            clampTempo(ratio * trainer.from),
            slope,
            clampTempo(ratio * trainer.to),
          );
        });
      } else {
        // Every ball scaled by one factor at each step, so every ratio holds.
        const scale = (t: number, factor: number): void => {
          if (factor === 1) return;
          takeUntil(t);
          schedules.forEach((schedule, i) => {
            bpms[i] = clampTempo(bpms[i]! * factor);
            schedule.change_at(t, bpms[i]!);
          });
        };
        scale(t1, trainer.from / leadBall.bpm);
        const steps = stepCount(trainer);
        for (let level = 0, bar = trainer.bars; level < steps && bar < barsLength; level++) {
          const t = lead.beat_time(bar * measure);
          if (!(t < minutesEnd)) break;
          scale(t, tempoAtLevel(trainer, level + 1) / tempoAtLevel(trainer, level));
          bar += trainer.bars;
        }
      }
    }
    const end = Number.isFinite(minutesEnd) ? minutesEnd : lead.beat_time(barsLength * measure);
    if (!(end - start <= MAX_EXPORT_SECONDS + 1e-9)) {
      throw new RangeError('an export is at most 60 minutes long');
    }
    takeUntil(end);
    // The lead's next beat closes the file's last quarter.
    leadBeats.push(lead.beat_time(leadBeats.length));
    return {
      count: count.strikes.map((time, k) => ({ time, accented: k % measure === 0 })),
      countBpm: leadBall.bpm,
      start,
      end,
      beats: heard,
      leadBeats,
    };
  } finally {
    for (const schedule of schedules) schedule.free();
  }
}
