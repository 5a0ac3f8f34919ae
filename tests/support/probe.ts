// Imported by the harness test: proves that aliases and TypeScript work in the dev server.
import coreUrl from 'metronome-core-wasm?url';

export function probe(): string {
  return coreUrl;
}
