// The click track rendered offline, piece by piece: each piece is an
// offline audio context of its own with an audio engine of its own (the
// same voices, mixer and limiter as live sound), so memory holds one piece
// whatever the length. A note struck before a piece that still rings into
// it is struck again in that piece's lead-in, which is rendered and thrown
// away: the limiter bends each sample by itself, with no memory, every
// voice depends only on its own start, and the riding gain's curve only on
// the notes, on the scene's clock (a beat just after the piece, for which
// it turns down a little ahead, is handed to the piece too), so the
// piece's kept samples are the ones a single render of the whole would
// have.
import { AudioEngine } from '../audio/engine';
import { RIDE_LEAD } from '../audio/gain-ride';
import { seededRandom } from '../audio/random-source';
import type { ZoneBank } from '../audio/recordings/zone-bank';
import type { BeatSource, ExportBeat } from './beat-source';
import { EXPORT_CHANNELS, EXPORT_RATE } from './formats';
import { exportEnd, MAX_EXPORT_SECONDS, type ExportLength } from './length';

// About 5 MB of samples per piece at 48 kHz stereo; the lead-in comes on
// top, at most a ring's length (7 s).
export const PIECE_SECONDS = 10;
// A piece starts on a render quantum, so that every piece's quanta line up
// with those of a single render.
const QUANTUM = 128;
// Rendered past the piece's end and thrown away, so that every voice,
// stopped at the end, has finished before the render does: WebKit keeps a
// render whose sources still play at its end alive for good (measured: a
// web process grew by the whole render, some megabytes, every piece).
const RUN_OUT = 2 * QUANTUM;
// The strike noise is the same in every piece, and in every export.
const NOISE_SEED = 0x5eed;

export interface Piece {
  /** Interleaved stereo frames, full scale at ±1. */
  samples: Float32Array<ArrayBuffer>;
  /** Frames from the start of the file before this piece. */
  firstFrame: number;
  /** The file's length in frames, once it is known. */
  totalFrames: number | null;
}

export interface RenderOptions {
  source: BeatSource;
  length: ExportLength;
  measure: number;
  /** The recordings, each material's decoded before the first piece that plays it. */
  zones: ZoneBank;
  /** Where an engine would fetch recordings it has not got: none are needed. */
  sampleBase: string | URL;
  pieceSeconds?: number;
}

/** The export's pieces in order; the last ends where its length does. */
export async function* renderPieces(options: RenderOptions): AsyncGenerator<Piece> {
  const { source } = options;
  const pieceFrames = Math.max(
    QUANTUM,
    Math.round(((options.pieceSeconds ?? PIECE_SECONDS) * EXPORT_RATE) / QUANTUM) * QUANTUM,
  );
  const cap = source.start + MAX_EXPORT_SECONDS;
  let from = 0;
  for (;;) {
    const target = from + pieceFrames;
    // Run past the piece's end, so that no beat inside it can still be
    // taken back.
    source.runTo(target / EXPORT_RATE + 0.05);
    let end = exportEnd(
      options.length,
      source.start,
      options.measure,
      (n) => source.leadBeat(n),
      source.routineEnd,
    );
    if (end === null && source.now >= cap) end = cap;
    const endFrame = end === null ? null : Math.round(end * EXPORT_RATE);
    const to = endFrame === null ? target : Math.min(target, endFrame);
    if (to <= from) return;
    const beats = source.beatsFor(from / EXPORT_RATE, to / EXPORT_RATE + RIDE_LEAD);
    // A routine's next scheme may bring instruments the first did not have.
    await Promise.all(
      [...new Set(beats.map((b) => b.tone.material))].map((m) => options.zones.prepare(m)),
    );
    const samples = await renderPiece(options, beats, from, to);
    source.forget(to / EXPORT_RATE);
    yield { samples, firstFrame: from, totalFrames: endFrame };
    from = to;
    if (to === endFrame) return;
  }
}

async function renderPiece(
  options: RenderOptions,
  beats: readonly ExportBeat[],
  from: number,
  to: number,
): Promise<Float32Array<ArrayBuffer>> {
  const earliest = beats.length > 0 ? Math.floor(beats[0]!.time * EXPORT_RATE) : from;
  const leadIn = Math.max(0, Math.floor(Math.min(earliest, from) / QUANTUM) * QUANTUM);
  // On past the notes the riding gain looks ahead to, which stop as they start.
  const past = Math.ceil(RIDE_LEAD * EXPORT_RATE) + RUN_OUT;
  const ctx = new OfflineAudioContext(EXPORT_CHANNELS, to - leadIn + past, EXPORT_RATE);
  const engine = new AudioEngine(ctx, {
    startTimer: false,
    restSleep: false,
    random: seededRandom(NOISE_SEED),
    sampleBase: options.sampleBase,
    // The piece's last frame is the last one kept: stopping there changes
    // none of them.
    stopBy: (to - leadIn) / EXPORT_RATE,
    clockOrigin: leadIn / EXPORT_RATE,
  });
  try {
    engine.zones.adopt(options.zones);
    engine.setAccent(options.source.accent);
    const origin = leadIn / EXPORT_RATE;
    // Each beat through a bus of its own, as the scheduler hands it on live.
    engine.mixer.holdRide();
    for (const b of beats) {
      engine.router.click(
        b.time - origin,
        b.accented,
        b.tone,
        b.decay,
        engine.mixer.bus(b.ball).node,
      );
    }
    engine.mixer.flushRide();
    const rendered = await ctx.startRendering();
    const skip = from - leadIn;
    const frames = to - from;
    const out = new Float32Array(frames * EXPORT_CHANNELS);
    for (let c = 0; c < EXPORT_CHANNELS; c++) {
      const channel = rendered.getChannelData(c);
      for (let i = 0; i < frames; i++) out[i * EXPORT_CHANNELS + c] = channel[skip + i]!;
    }
    return out;
  } finally {
    engine.dispose();
  }
}
