// One export from start to end: the save dialog, then by the chosen name's
// format either the render piece by piece handed to the host as each is
// made, or a MIDI file made whole; the progress, and the end: saved,
// cancelled or failed. However it ends, the host is told, so that nothing
// but a whole file is left behind.
import type { ZoneBank } from '../audio/recordings/zone-bank';
import { routineSeconds } from '../playback/routine-runner';
import { loadMute, loadSilence, loadTrainer } from '../storage';
import type { HostExport } from '../ui/host-export';
import { BeatSource, type BeatSourceOptions } from './beat-source';
import { EXPORT_RATE, formatForExt } from './formats';
import type { ExportLength } from './length';
import { midiFile } from './midi-export';
import { renderPieces } from './render';

export interface ExportJob extends BeatSourceOptions {
  length: ExportLength;
  bits: 16 | 24;
  title: string;
  suggestedName: string;
  /** Recordings of every material, decoded as they are asked for. */
  zones: ZoneBank;
  sampleBase: string | URL;
  pieceSeconds?: number;
}

/**
 * How it ended; a saved file made with random silence tells the seed it
 * drew from, so that the same file can be made again. Failures the sheet
 * words itself: "unknownFormat" (no encoder for the name's ending),
 * "tooLong" (a MIDI file past the hour), "routineMidi" (a routine is
 * rendered to sound only).
 */
export type ExportOutcome =
  | { outcome: 'saved'; path: string; seconds: number; seed?: number }
  | { outcome: 'cancelled' }
  | { outcome: 'failed'; reason: string };

/** Runs an export; `progress` hears the part done, 0 … 1, after each piece. */
export async function runExport(
  host: HostExport,
  job: ExportJob,
  progress: (done: number) => void,
  signal: AbortSignal,
): Promise<ExportOutcome> {
  const chosen = await host.choose({
    title: job.title,
    suggestedName: job.suggestedName,
    bits: job.bits,
  });
  if (chosen.outcome === 'cancelled') return { outcome: 'cancelled' };
  if (chosen.outcome !== 'ready') {
    return { outcome: 'failed', reason: chosen.outcome === 'failed' ? chosen.reason : '' };
  }
  const format = formatForExt(chosen.ext);
  if (format?.kind === 'midi') return writeMidi(host, chosen.id, job, progress);
  if (format?.kind !== 'sound') {
    await host.cancel(chosen.id);
    return { outcome: 'failed', reason: 'unknownFormat' };
  }
  return renderExport(host, chosen.id, job, progress, signal);
}

/** Whether the job's render draws random silence, and so has a seed to tell. */
export function drawsSilence(job: Pick<BeatSourceOptions, 'practice'>): boolean {
  return job.practice && loadMute().on;
}

/** Renders the job into the export `id` the host has open, and ends it. */
export async function renderExport(
  host: HostExport,
  id: number,
  job: Omit<ExportJob, 'title' | 'suggestedName' | 'bits'>,
  progress: (done: number) => void,
  signal: AbortSignal,
): Promise<ExportOutcome> {
  let source: BeatSource | null = null;
  try {
    source = new BeatSource(job);
    const estimate = estimatedFrames(job, source);
    for await (const piece of renderPieces({ ...job, source })) {
      if (signal.aborted) break;
      const written = await host.write(id, piece.samples);
      if (written.outcome !== 'written') {
        return { outcome: 'failed', reason: written.outcome === 'failed' ? written.reason : '' };
      }
      const total = piece.totalFrames ?? Math.max(estimate, written.frames + 1);
      progress(Math.min(1, written.frames / total));
    }
    if (signal.aborted) {
      await host.cancel(id);
      return { outcome: 'cancelled' };
    }
    const saved = await host.finish(id);
    if (saved.outcome !== 'saved') {
      return { outcome: 'failed', reason: saved.outcome === 'failed' ? saved.reason : '' };
    }
    const seconds = saved.frames / EXPORT_RATE;
    return drawsSilence(job) && job.seed !== undefined
      ? { outcome: 'saved', path: saved.path, seconds, seed: job.seed }
      : { outcome: 'saved', path: saved.path, seconds };
  } catch (error) {
    await host.cancel(id);
    return { outcome: 'failed', reason: String(error) };
  } finally {
    source?.dispose();
  }
}

// The MIDI file of the same balls, length, count-in and practice, made
// whole and handed over at once (a few kilobytes a minute).
async function writeMidi(
  host: HostExport,
  id: number,
  job: ExportJob,
  progress: (done: number) => void,
): Promise<ExportOutcome> {
  const refuse = async (reason: string): Promise<ExportOutcome> => {
    await host.cancel(id);
    return { outcome: 'failed', reason };
  };
  if (job.routine || job.length.unit === 'whole') return refuse('routineMidi');
  let file: { bytes: Uint8Array; seconds: number };
  try {
    file = midiFile({
      scene: job.balls,
      ...(job.length.unit === 'bars' ? { bars: job.length.bars } : { minutes: job.length.minutes }),
      countInBars: job.countInBars,
      practice: job.practice,
      layout: job.layout,
      measure: job.measure,
      accent: job.accent,
      trainer: loadTrainer(),
      silence: loadSilence(),
    });
  } catch {
    return refuse('tooLong');
  }
  const saved = await host.midi(id, file.bytes, file.seconds);
  if (saved.outcome !== 'saved') {
    return { outcome: 'failed', reason: saved.outcome === 'failed' ? saved.reason : '' };
  }
  progress(1);
  return { outcome: 'saved', path: saved.path, seconds: file.seconds };
}

// The length in frames before it is known to the frame: bars at the
// lead's first tempo (a trainer changes it as it goes), or a routine's at
// its schemes' stored tempos.
function estimatedFrames(
  job: Pick<ExportJob, 'length' | 'measure' | 'routine' | 'countInBars'>,
  source: BeatSource,
): number {
  let seconds: number;
  if (job.length.unit === 'minutes') seconds = job.length.minutes * 60;
  else if (job.length.unit === 'bars') {
    seconds = job.length.bars * job.measure * source.leadBeatSeconds;
  } else {
    const routine = job.routine;
    const whole = routine
      ? routineSeconds(
          { ...routine.routine, loop: false },
          routine.schemes,
          job.countInBars,
          job.measure,
        )
      : null;
    return Math.max(1, Math.round((whole ?? 60) * EXPORT_RATE));
  }
  return Math.max(1, Math.round((source.start + seconds) * EXPORT_RATE));
}
