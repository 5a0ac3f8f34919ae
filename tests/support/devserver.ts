// Serves the TypeScript sources through Vite so that a browser test can
// import any front-end module into a blank page:
//   await page.goto(site.url + 'tests/support/blank.html');
//   await page.evaluate(async () => { const m = await import('/web/audio/engine.ts'); ... });
import { REPO_ROOT, sourceServer } from './sources.mjs';

export interface DevServer {
  url: string;
  close(): Promise<void>;
}

export async function startDevServer(): Promise<DevServer> {
  const server = await sourceServer({
    host: '127.0.0.1',
    port: 0,
    strictPort: false,
    hmr: false,
    fs: { allow: [REPO_ROOT] },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('dev server has no address');
  return { url: `http://127.0.0.1:${address.port}/`, close: () => server.close() };
}
