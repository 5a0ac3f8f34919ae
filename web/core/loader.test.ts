// Loading the module over HTTP from a local server, as the page does from
// its asset: streaming when it is served as application/wasm, a whole
// download (with a warning) when it is served under another type.
import { readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadCore, WasmSchedule } from '.';

const bytes = readFileSync(new URL('../../build/core/metronome_core_bg.wasm', import.meta.url));

// The first path segment picks how the server labels what it sends.
const SERVED: Record<string, { type: string; body: Uint8Array }> = {
  wasm: { type: 'application/wasm', body: bytes },
  octet: { type: 'application/octet-stream', body: bytes },
  text: { type: 'text/plain; charset=utf-8', body: bytes },
  broken: { type: 'application/wasm', body: bytes.subarray(0, 100) },
};

let server: Server;
let base = '';
const requests: string[] = [];

beforeAll(async () => {
  server = createServer((request, response) => {
    const path = request.url ?? '';
    requests.push(path);
    const served = SERVED[path.split('/')[1] ?? ''];
    if (!served) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': served.type }).end(served.body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));
afterEach(() => {
  vi.restoreAllMocks();
  requests.length = 0;
});

// The loaded module works: a schedule hands out its first beats.
function works(): void {
  const s = new WasmSchedule(120, 0, 4);
  expect([...s.beats_until(0.6)]).toEqual([0, 1, 0.5, 0]);
  s.free();
}

describe('loadCore', () => {
  it('compiles a module served as application/wasm while streaming, without a warning', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await loadCore(`${base}/wasm/metronome_core_bg.wasm`);
    works();
    expect(warn).not.toHaveBeenCalled();
    expect(requests).toHaveLength(1);
  });

  it.each(['octet', 'text'])('falls back to a whole download when served as %s', async (kind) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await loadCore(new URL(`${base}/${kind}/metronome_core_bg.wasm`));
    works();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0]![0])).toContain('application/wasm');
  });

  it('fails on a missing asset and on a broken module, without falling back', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(loadCore(`${base}/missing.wasm`)).rejects.toThrow('HTTP 404');
    await expect(loadCore(`${base}/broken/metronome_core_bg.wasm`)).rejects.toThrow();
    expect(warn).not.toHaveBeenCalled();
  });
});
