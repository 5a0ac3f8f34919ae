// What the benchmarks share: the repository's TypeScript served or loaded
// through Vite (with the built core module under its bundle alias), and
// Debian's Chromium with the flags this closed network needs.
import { createServer } from 'vite';
import { chromium } from 'playwright-core';
import { fileURLToPath } from 'node:url';

export const ROOT = fileURLToPath(new URL('../', import.meta.url));
export const CORE_WASM = fileURLToPath(
  new URL('../build/core/metronome_core_bg.wasm', import.meta.url),
);

const viteOptions = (server) => ({
  configFile: false,
  root: ROOT,
  logLevel: 'error',
  resolve: { alias: [{ find: /^metronome-core-wasm/, replacement: CORE_WASM }] },
  server,
  optimizeDeps: { noDiscovery: true, include: [] },
});

// Loads TypeScript modules into Node: `(await moduleLoader()).ssrLoadModule(path)`.
export function moduleLoader() {
  return createServer(viteOptions({ middlewareMode: true, hmr: false }));
}

// Serves the repository on a free port; pages load modules by their paths.
export async function devServer() {
  const server = await createServer(
    viteOptions({ host: '127.0.0.1', port: 0, hmr: false, fs: { allow: [ROOT] } }),
  );
  await server.listen();
  const { port } = server.httpServer.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => server.close() };
}

export function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--autoplay-policy=no-user-gesture-required',
      ...extraArgs,
    ],
  });
}
