// `zendula --export x.mid`: the MIDI file of the balls the command names,
// as the Scene tab's Export MIDI… makes it, handed to the host whole in one
// message (the file is small: a few kilobytes a minute). The host writes
// it and prints its path and the seconds it plays.
import type { AccentMode } from '../audio/types';
import type { SilenceSettings, TrainerSettings } from '../stage/practice-plan';
import type { StageLayout } from '../stage/types';
import type { SceneBall } from '../storage';
import { toBase64 } from '../ui/host-requests';
import { EXPORT_REQUESTS } from '../ui/host-export';
import type { CommandJob } from './command-job';
import { midiFile } from './midi-export';

export interface CommandMidiOptions {
  layout: StageLayout;
  measure: number;
  accent: AccentMode;
  /** The stored practice, played only when the command asks for it. */
  trainer: TrainerSettings;
  silence: SilenceSettings;
}

export interface CommandMidiMessage {
  type: typeof EXPORT_REQUESTS.midi;
  id: number;
  /** The file's bytes in base64. */
  content: string;
  seconds: number;
}

/** The message that hands the job's MIDI file to the host; throws a RangeError past the hour. */
export function commandMidi(
  job: CommandJob,
  balls: readonly SceneBall[],
  options: CommandMidiOptions,
): CommandMidiMessage {
  const { bytes, seconds } = midiFile({
    scene: balls,
    ...(job.minutes > 0 ? { minutes: job.minutes } : { bars: job.bars }),
    countInBars: job.countIn,
    practice: job.practice,
    layout: options.layout,
    measure: options.measure,
    accent: options.accent,
    trainer: options.trainer,
    silence: options.silence,
  });
  return { type: EXPORT_REQUESTS.midi, id: job.id, content: toBase64(bytes), seconds };
}
