// The repository's own sources through Vite, resolved as the front-end build
// resolves them (vite.config.ts, with its alias for the built core module)
// but rooted at the repository, so that any module loads by its path from
// there: /web/..., /tests/support/.... Plain JavaScript, so that the Node
// scripts (the benchmarks, tools/take-screenshot.mjs) can start it before
// they load any TypeScript; the browser tests' dev server (devserver.ts) is
// the same server listening on a port.
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

export const REPO_ROOT = fileURLToPath(new URL('../../', import.meta.url));

export function sourceServer(server) {
  return createServer({
    configFile: `${REPO_ROOT}vite.config.ts`,
    root: REPO_ROOT,
    logLevel: 'error',
    server,
    optimizeDeps: { noDiscovery: true, include: [] },
  });
}

// Loads TypeScript into Node: `(await moduleLoader()).ssrLoadModule('/tests/support/desktop.ts')`.
export function moduleLoader() {
  return sourceServer({ middlewareMode: true, hmr: false });
}
