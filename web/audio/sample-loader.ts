// Fetching and decoding the recordings.
import { SAMPLE_MAP, type SampleEntry } from './sample-map';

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
  entry: SampleEntry,
  base: string | URL | undefined,
): Promise<AudioBuffer | null> {
  try {
    const url = base === undefined ? entry.url : new URL(entry.url, base).href;
    return await loadOne(ctx, url);
  } catch {
    return null;
  }
}

// All recordings at once; one that cannot be fetched or decoded gives null
// without holding up the others. Resolves when every entry has finished.
export async function loadSampleBuffers(
  ctx: BaseAudioContext,
  base: string | URL | undefined,
): Promise<(AudioBuffer | null)[]> {
  return Promise.all(
    SAMPLE_MAP.map((entry) => (entry ? loadSampleBuffer(ctx, entry, base) : null)),
  );
}
