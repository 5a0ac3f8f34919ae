// Fetching and decoding the recordings.
import type { SampleZone } from './types';

// Where the page's relative sample paths point: next to the page itself.
export function defaultSampleBase(): string | undefined {
  return typeof document !== 'undefined' ? document.baseURI : undefined;
}

async function loadOne(ctx: BaseAudioContext, url: string): Promise<AudioBuffer> {
  const response = await fetch(url);
  // An error page is not a recording; decoding it fails like any bad file.
  const bytes = await response.arrayBuffer();
  return ctx.decodeAudioData(bytes);
}

// The recording of one entry; null when it cannot be fetched or decoded.
export async function loadSampleBuffer(
  ctx: BaseAudioContext,
  entry: SampleZone,
  base: string | URL | undefined,
): Promise<AudioBuffer | null> {
  try {
    const url = base === undefined ? entry.url : new URL(entry.url, base).href;
    return await loadOne(ctx, url);
  } catch {
    return null;
  }
}
