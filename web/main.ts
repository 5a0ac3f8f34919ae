import coreUrl from 'metronome-core-wasm?url';

console.debug('core at', new URL(coreUrl, import.meta.url).href);
