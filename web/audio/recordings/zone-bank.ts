// The decoded recordings of the sampled materials, zone by zone, and the
// decoding ahead that keeps the first beat of an instrument on its
// recording.
//
// A material's zones are fetched and decoded together, the first time the
// material is asked for (chosen for new balls or put on the stage):
// a stage of one instrument never holds the others' buffers, and once one
// of its notes plays, a tone change to any other zone finds its recording
// ready.
import { clampMaterial } from '../clamps';
import { loadSampleBuffer } from './sample-loader';
import { SAMPLE_MAP } from './sample-map';
import type { SampleZone } from './types';
import { nearestZone } from './zones';

/** A recording ready to play: its decoded buffer and its root. */
export interface DecodedZone {
  buffer: AudioBuffer;
  root: number;
}

/**
 * What plays a note of a material now: a recording; or a recording still
 * being decoded, with a promise that settles when it has been tried; or
 * none, for a material without recordings, whose recordings all failed, or
 * that was never prepared.
 */
export type ZonePick =
  | { kind: 'sample'; zone: DecodedZone }
  | { kind: 'decoding'; tried: Promise<void> }
  | { kind: 'none' };

// One zone: not asked for yet, on its way, decoded, or failed for good.
type ZoneState =
  | { state: 'idle' }
  | { state: 'loading'; tried: Promise<void> }
  | { state: 'ready'; zone: DecodedZone }
  | { state: 'failed' };

export class ZoneBank {
  private readonly states: ZoneState[][];
  private closed = false;

  constructor(
    private readonly ctx: BaseAudioContext,
    private readonly base: string | URL | undefined,
    private readonly map: readonly (readonly SampleZone[] | null)[] = SAMPLE_MAP,
  ) {
    this.states = map.map((zones) => (zones ?? []).map((): ZoneState => ({ state: 'idle' })));
  }

  /**
   * Fetches and decodes every zone of a material, once; settles when all
   * have been tried. A zone that fails stays failed: there is no retry.
   */
  prepare(material: number): Promise<void> {
    const m = clampMaterial(material);
    return Promise.all((this.map[m] ?? []).map((_, z) => this.load(m, z))).then(() => {});
  }

  /** The recording that plays `frequency` on `material`. */
  pick(material: number, frequency: number): ZonePick {
    const m = clampMaterial(material);
    const zones = this.map[m];
    const states = this.states[m];
    if (!zones || !states || zones.length === 0) return { kind: 'none' };
    const roots = zones.map((z) => z.root);
    const wanted = nearestZone(roots, frequency);
    if (wanted < 0) return { kind: 'none' };
    const state = states[wanted]!;
    if (state.state === 'ready') return { kind: 'sample', zone: state.zone };
    if (state.state === 'loading') return { kind: 'decoding', tried: state.tried };
    // Waiting is only for a decoding started ahead, when the instrument was
    // chosen or put on the stage; a note of a material nobody asked for
    // sounds at once through the synthesised row.
    if (state.state === 'idle') return { kind: 'none' };
    // Its own zone failed: the nearest zone that did decode, if any, is
    // still the instrument (played further from its root, within the
    // sample voice's clamp).
    const other = nearestZone(roots, frequency, (z) => states[z]!.state === 'ready');
    const fallback = states[other];
    return fallback?.state === 'ready' ? { kind: 'sample', zone: fallback.zone } : { kind: 'none' };
  }

  /** Settles when every recording asked for so far has been tried. */
  allTried(): Promise<void> {
    const loading = this.states.flat().flatMap((s) => (s.state === 'loading' ? [s.tried] : []));
    return Promise.all(loading).then(() => {});
  }

  /** Whether some recording of the material is decoded. */
  decoded(material: number): boolean {
    return (this.states[clampMaterial(material)] ?? []).some((s) => s.state === 'ready');
  }

  /** The decoded zones of a material, lowest first; null where a zone is not decoded. */
  zonesOf(material: number): (DecodedZone | null)[] {
    return (this.states[clampMaterial(material)] ?? []).map((s) =>
      s.state === 'ready' ? s.zone : null,
    );
  }

  /** Takes over every zone another bank has decoded (recordings shared between contexts). */
  adopt(other: ZoneBank): void {
    other.states.forEach((zones, m) =>
      zones.forEach((s, z) => {
        if (s.state === 'ready' && this.states[m]?.[z]) this.states[m]![z] = s;
      }),
    );
  }

  /** Drops every decoded buffer; loads still on their way are discarded. */
  close(): void {
    this.closed = true;
    for (const zones of this.states) zones.fill({ state: 'idle' });
  }

  private load(m: number, z: number): Promise<void> {
    const states = this.states[m]!;
    const state = states[z]!;
    if (state.state === 'loading') return state.tried;
    if (state.state !== 'idle' || this.closed) return Promise.resolve();
    const zone = this.map[m]![z]!;
    const tried = loadSampleBuffer(this.ctx, zone, this.base).then((buffer) => {
      if (this.closed) return;
      states[z] = buffer
        ? { state: 'ready', zone: { buffer, root: zone.root } }
        : { state: 'failed' };
    });
    states[z] = { state: 'loading', tried };
    return tried;
  }
}

/** Settles when `tried` settles or after `ms` milliseconds, whichever comes first. */
export function within(tried: Promise<void>, ms: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const bound = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, Math.max(0, ms));
  });
  return Promise.race([tried.catch(() => {}), bound]).finally(() => clearTimeout(timer));
}
