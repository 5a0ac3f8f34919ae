import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The compiled core, built by the Makefile before the front-end.
export const CORE_WASM = here('./build/core/metronome_core_bg.wasm');

// The recordings are fetched by the page at samples/<name>.wav, so they are
// emitted under that path unchanged (no hash: the audio engine names them).
function samples(): Plugin {
  const dir = here('./web/samples/');
  return {
    name: 'zendula-samples',
    apply: 'build',
    generateBundle() {
      for (const name of readdirSync(dir).filter((n) => n.endsWith('.wav'))) {
        this.emitFile({
          type: 'asset',
          fileName: `samples/${name}`,
          source: readFileSync(dir + name),
        });
      }
    },
  };
}

export default defineConfig({
  root: here('./web'),
  base: './',
  publicDir: false,
  resolve: { alias: [{ find: /^metronome-core-wasm/, replacement: CORE_WASM }] },
  plugins: [samples()],
  worker: { format: 'es' },
  build: {
    outDir: here('./build/web'),
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: false,
    reportCompressedSize: false,
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/index-[hash:8].js',
        chunkFileNames: 'assets/[name]-[hash:8].js',
        assetFileNames: 'assets/[name]-[hash:8][extname]',
      },
    },
  },
});
