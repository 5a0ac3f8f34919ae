// One export from start to end: the save dialog, the render piece by piece
// handed to the host as each is made, the progress, and the end: saved,
// cancelled or failed. However it ends, the host is told, so that nothing
// but a whole file is left behind.
import type { ZoneBank } from '../audio/recordings/zone-bank';
import type { HostExport } from '../ui/host-export';
import { BeatSource, type BeatSourceOptions } from './beat-source';
import { EXPORT_RATE, formatForExt } from './formats';
import type { ExportLength } from './length';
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

export type ExportOutcome =
  | { outcome: 'saved'; path: string; seconds: number }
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
  if (formatForExt(chosen.ext)?.kind !== 'sound') {
    await host.cancel(chosen.id);
    return { outcome: 'failed', reason: 'unknownFormat' };
  }
  return renderExport(host, chosen.id, job, progress, signal);
}

/** Renders the job into the export `id` the host has open, and ends it. */
export async function renderExport(
  host: HostExport,
  id: number,
  job: Omit<ExportJob, 'title' | 'suggestedName' | 'bits'>,
  progress: (done: number) => void,
  signal: AbortSignal,
): Promise<ExportOutcome> {
  const source = new BeatSource(job);
  try {
    await Promise.all([...source.materials].map((m) => job.zones.prepare(m)));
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
    return { outcome: 'saved', path: saved.path, seconds: saved.frames / EXPORT_RATE };
  } catch (error) {
    await host.cancel(id);
    return { outcome: 'failed', reason: String(error) };
  } finally {
    source.dispose();
  }
}

// The length in frames before it is known to the frame: bars at the
// lead's first tempo (a trainer changes it as it goes).
function estimatedFrames(job: Pick<ExportJob, 'length' | 'measure'>, source: BeatSource): number {
  const seconds =
    job.length.unit === 'minutes'
      ? job.length.minutes * 60
      : job.length.bars * job.measure * source.leadBeatSeconds;
  return Math.max(1, Math.round((source.start + seconds) * EXPORT_RATE));
}
