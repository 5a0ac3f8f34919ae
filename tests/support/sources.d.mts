// Types of sources.mjs for the TypeScript tests.
import type { ServerOptions, ViteDevServer } from 'vite';

export const REPO_ROOT: string;
export function sourceServer(server: ServerOptions): Promise<ViteDevServer>;
export function moduleLoader(): Promise<ViteDevServer>;
