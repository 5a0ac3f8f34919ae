// The program's real window and page fetching the bundle's assets through
// the real scheme handler, built with its main-thread checks on
// (host/tests/scheme_probe.cpp): what the page receives, header by header
// and byte by byte, under thousands of requests at once.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DesktopSession } from '../support/desktop';

const PROBE = fileURLToPath(new URL('../../build/native/host/scheme_probe', import.meta.url));
const BUILT_WEB = fileURLToPath(new URL('../../build/web', import.meta.url));
const ORIGIN = 'zendula://localhost';
const ROUNDS = 250;

const TYPES: Record<string, string> = {
  html: 'text/html',
  js: 'text/javascript',
  wasm: 'application/wasm',
  wav: 'audio/x-wav',
};

// Every built asset, as the bundle was made from it.
function builtAssets(dir = BUILT_WEB): { path: string; type: string; seen: string }[] {
  return readdirSync(dir).flatMap((name) => {
    const file = join(dir, name);
    if (statSync(file).isDirectory()) return builtAssets(file);
    const bytes = readFileSync(file);
    const type = TYPES[name.split('.').pop()!]!;
    const sha = createHash('sha256').update(bytes).digest('hex');
    return [
      {
        path: '/' + relative(BUILT_WEB, file).split(sep).join('/'),
        type,
        seen: `200 ${type} ${bytes.length} ${sha}`,
      },
    ];
  });
}

interface Answer {
  status: number;
  headers: Record<string, string>;
}

interface Report {
  headers: Record<string, Answer>;
  seen: Record<string, Record<string, number>>;
  failed: string[];
  unresolved: (Answer & { body: string }) | string;
}

describe('the scheme in the real web view', () => {
  const assets = builtAssets();
  let session: DesktopSession;
  let exit: { code: number | null; signal: string | null; stderr: string };
  let report: Report;

  beforeAll(async () => {
    session = await DesktopSession.start();
    const probe = spawn(PROBE, [String(ROUNDS), ...assets.map((a) => a.path)], {
      env: session.env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    probe.stdout.on('data', (d) => (stdout += String(d)));
    probe.stderr.on('data', (d) => (stderr += String(d)));
    exit = await new Promise((resolve) =>
      probe.on('exit', (code, signal) => resolve({ code, signal, stderr })),
    );
    report = stdout ? JSON.parse(stdout) : undefined;
  }, 300_000);
  afterAll(async () => {
    await session?.stop();
  });

  test('the bundle holds the page, the script, its audio worklet, the core and the forty recordings', () => {
    // Five key zones for each of the eight recorded instruments; the onset
    // detector's worklet, a module of its own.
    expect(assets.map((a) => a.type).sort()).toEqual([
      'application/wasm',
      ...Array(40).fill('audio/x-wav'),
      'text/html',
      ...Array(2).fill('text/javascript'),
    ]);
  });

  // Thousands of requests in flight through the worker pool, each completed
  // on the main loop; a WebKit object touched or released on a worker stops
  // the probe's debug checks (or crashes the engine).
  test(`${ROUNDS} fetches of every asset, 64 at a time, all arrive whole, without a crash`, () => {
    expect(exit, exit.stderr).toMatchObject({ code: 0, signal: null });
    expect(report.failed).toEqual([]);
    for (const asset of assets) {
      expect(report.seen[asset.path], asset.path).toEqual({ [asset.seen]: ROUNDS });
    }
  });

  test('each asset comes with its type and the page origin, and nothing about caching', () => {
    for (const asset of assets) {
      const answer = report.headers[asset.path]!;
      expect(answer.status, asset.path).toBe(200);
      expect(answer.headers['content-type'], asset.path).toBe(asset.type);
      expect(answer.headers['access-control-allow-origin'], asset.path).toBe(ORIGIN);
      for (const name of [
        'cache-control',
        'expires',
        'etag',
        'last-modified',
        'age',
        'pragma',
        'content-security-policy',
      ]) {
        expect(answer.headers[name], `${asset.path} ${name}`).toBeUndefined();
      }
    }
  });

  // The request goes to a second scheme whose resolver yields nothing, so it
  // is cross-origin: the page sees only the safelisted headers, and sees the
  // answer at all only when it allows the page's origin.
  test('a request the resolver cannot answer gets a 500 with the usual headers, at once', () => {
    expect(report.unresolved).toEqual({
      status: 500,
      headers: { 'content-type': 'text/plain' },
      body: 'asset could not be served: zendula-unanswerable://localhost/any',
    });
  });
});
