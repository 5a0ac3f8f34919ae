// Serves the TypeScript sources through Vite so that a browser test can
// import any front-end module into a blank page:
//   await page.goto(site.url + 'tests/support/blank.html');
//   await page.evaluate(async () => { const m = await import('/web/audio/engine.ts'); ... });
import { createServer, type ViteDevServer } from 'vite';
import { fileURLToPath } from 'node:url';
import { CORE_WASM } from '../../vite.config';

export const REPO_ROOT = fileURLToPath(new URL('../../', import.meta.url));

export interface DevServer {
  url: string;
  close(): Promise<void>;
}

export async function startDevServer(): Promise<DevServer> {
  const server: ViteDevServer = await createServer({
    configFile: false,
    root: REPO_ROOT,
    logLevel: 'error',
    resolve: { alias: [{ find: /^metronome-core-wasm/, replacement: CORE_WASM }] },
    server: {
      host: '127.0.0.1',
      port: 0,
      strictPort: false,
      hmr: false,
      fs: { allow: [REPO_ROOT] },
    },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('dev server has no address');
  return { url: `http://127.0.0.1:${address.port}/`, close: () => server.close() };
}
