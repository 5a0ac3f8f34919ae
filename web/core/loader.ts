// Loading the compiled core module.
//
// Usage: `await initCore()` once at start-up; from then on the wrapper
// classes (`new WasmGesture(...)`, `new WasmMotion(...)`,
// `new WasmSchedule(...)`) work against the loaded module. `loadCore(url)`
// and `instantiateCore(bytes)` do the same from another address or from
// bytes already at hand (Node, tests). Each of them makes the new module
// the one that later constructors use; objects made before keep theirs.
import coreUrl from 'metronome-core-wasm?url';
import type { CoreExports } from './exports';
import { CoreModule, setCurrentCore } from './module';

// The import object: the module's one import, throw_error(address, byte
// length), reads its UTF-8 text and throws it here.
function importsFor(owner: { core: CoreModule | null }): WebAssembly.Imports {
  return {
    env: {
      throw_error(address: number, length: number): never {
        const core = owner.core;
        throw new Error(core ? core.text(address >>> 0, length >>> 0) : 'metronome core error');
      },
    },
  };
}

function adopt(instance: WebAssembly.Instance, owner: { core: CoreModule | null }): CoreModule {
  const core = new CoreModule(instance.exports as unknown as CoreExports);
  owner.core = core;
  setCurrentCore(core);
  return core;
}

export async function instantiateCore(bytes: BufferSource): Promise<CoreModule> {
  const owner: { core: CoreModule | null } = { core: null };
  const { instance } = await WebAssembly.instantiate(bytes, importsFor(owner));
  return adopt(instance, owner);
}

function servedAsWasm(response: Response): boolean {
  const type = response.headers.get('content-type') ?? '';
  return type.split(';')[0]!.trim().toLowerCase() === 'application/wasm';
}

// Compiles while downloading. A server that labels the module with another
// content type makes streaming refuse it; the module is then downloaded
// whole and compiled from its bytes.
export async function loadCore(url: string | URL): Promise<CoreModule> {
  const owner: { core: CoreModule | null } = { core: null };
  const imports = importsFor(owner);
  const response = await fetch(url);
  if (!response.ok) throw new Error(`metronome core: HTTP ${response.status} for ${String(url)}`);
  try {
    const { instance } = await WebAssembly.instantiateStreaming(response, imports);
    return adopt(instance, owner);
  } catch (error) {
    if (servedAsWasm(response)) throw error;
    console.warn(
      `metronome core served as "${response.headers.get('content-type') ?? ''}", not ` +
        '"application/wasm"; compiling it after a whole download instead',
      error,
    );
  }
  const bytes = await (response.bodyUsed ? await fetch(url) : response).arrayBuffer();
  const { instance } = await WebAssembly.instantiate(bytes, imports);
  return adopt(instance, owner);
}

// The module bundled with the front-end, resolved against this script.
export function bundledCoreUrl(): URL {
  return new URL(coreUrl, import.meta.url);
}

let pending: Promise<CoreModule> | null = null;

// Loads the bundled module once; later calls share the first load. A
// failed load may be retried.
export function initCore(): Promise<CoreModule> {
  pending ??= loadCore(bundledCoreUrl()).catch((error: unknown) => {
    pending = null;
    throw error;
  });
  return pending;
}
