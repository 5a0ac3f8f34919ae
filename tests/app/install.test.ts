// Zendula installed as a desktop application: `make install` and `make
// uninstall` under a staging root, the desktop entry and the AppStream
// metadata through their validators, the Debian package through lintian,
// and the installed and the packaged executables started in a desktop session.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { DesktopSession, IDENTIFIER } from '../support/desktop';
import { readPng } from '../support/png';

const execFileAsync = promisify(execFile);
const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const NATIVE = join(ROOT, 'build/native');

const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];
// Every file `make install` puts under the prefix.
const INSTALLED = [
  'bin/zendula',
  `share/applications/${IDENTIFIER}.desktop`,
  `share/metainfo/${IDENTIFIER}.metainfo.xml`,
  'share/man/man1/zendula.1.gz',
  `share/icons/hicolor/scalable/apps/${IDENTIFIER}.svg`,
  ...ICON_SIZES.map((size) => `share/icons/hicolor/${size}x${size}/apps/${IDENTIFIER}.png`),
].sort();
// What Debian asks of every package, in the package only.
const PACKAGE_DOCS = ['share/doc/zendula/changelog.gz', 'share/doc/zendula/copyright'];

interface Run {
  code: number;
  output: string;
}

// Runs a command to its end; the exit status is returned, not thrown. The
// caller's PREFIX and DESTDIR never leak into `make`.
async function run(command: string, args: string[]): Promise<Run> {
  const env = { ...process.env };
  delete env.PREFIX;
  delete env.DESTDIR;
  try {
    const { stdout, stderr } = await execFileAsync(command, args, {
      cwd: ROOT,
      env,
      maxBuffer: 256 << 20,
    });
    return { code: 0, output: stdout + stderr };
  } catch (error) {
    const e = error as { code?: unknown; stdout?: string; stderr?: string };
    return {
      code: typeof e.code === 'number' ? e.code : -1,
      output: (e.stdout ?? '') + (e.stderr ?? ''),
    };
  }
}

async function ok(command: string, ...args: string[]): Promise<string> {
  const result = await run(command, args);
  if (result.code !== 0) {
    throw new Error(`${command} ${args.join(' ')} ended with ${result.code}:\n${result.output}`);
  }
  return result.output;
}

const temporary: string[] = [];
function tempDir(prefix: string): string {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  temporary.push(dir);
  return dir;
}
afterAll(() => {
  for (const dir of temporary) rmSync(dir, { recursive: true, force: true });
});

// Paths of all files below `dir`, relative to it, sorted.
function filesUnder(dir: string, below = ''): string[] {
  const found: string[] = [];
  for (const name of readdirSync(join(dir, below))) {
    const path = below ? `${below}/${name}` : name;
    if (statSync(join(dir, path)).isDirectory()) found.push(...filesUnder(dir, path));
    else found.push(path);
  }
  return found.sort();
}

// The version the build was configured with, from its one definition.
function projectVersion(): string {
  const cache = readFileSync(join(NATIVE, 'CMakeCache.txt'), 'utf8');
  return /^CMAKE_PROJECT_VERSION:STATIC=(.+)$/m.exec(cache)![1]!;
}

// The keys of a desktop entry's main group.
function desktopEntry(path: string): Map<string, string> {
  const keys = new Map<string, string>();
  let group = '';
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    if (line.startsWith('[')) group = line;
    else if (group === '[Desktop Entry]' && /^[^#=]+=/.test(line)) {
      const at = line.indexOf('=');
      keys.set(line.slice(0, at), line.slice(at + 1));
    }
  }
  return keys;
}

// What the AppStream metadata says about identity and release.
function metainfo(path: string) {
  const xml = readFileSync(path, 'utf8');
  const element = (name: string) => new RegExp(`<${name}[^>]*>([^<]*)</${name}>`).exec(xml)?.[1];
  return {
    id: element('id'),
    name: element('name'),
    launchable: element('launchable'),
    binary: element('binary'),
    releases: [...xml.matchAll(/<release\b[^>]*\bversion="([^"]+)"/g)].map((m) => m[1]),
  };
}

// The window's class, and its _NET_WM_ICON split into images of ARGB pixels.
async function windowIdentity(session: DesktopSession, id: string) {
  const wmClass = await session.exec('xprop', ['-id', id, 'WM_CLASS']);
  const [, instance, cls] = /= "([^"]*)", "([^"]*)"/.exec(wmClass)!;
  const raw = await session.exec('xprop', ['-id', id, '-notype', '32c', '_NET_WM_ICON']);
  const values = raw
    .slice(raw.indexOf('=') + 1)
    .split(',')
    .map(Number);
  const icons: { width: number; height: number; argb: number[] }[] = [];
  for (let at = 0; at + 2 <= values.length;) {
    const [width, height] = [values[at]!, values[at + 1]!];
    icons.push({ width, height, argb: values.slice(at + 2, at + 2 + width * height) });
    at += 2 + width * height;
  }
  return { instance, cls, icons };
}

// Starts `executable` in its own desktop session, waits for its window and
// hands it to `check`; then closes the window, which must end it with 0.
async function withWindow(
  executable: string,
  check: (session: DesktopSession, id: string) => Promise<void>,
) {
  const session = await DesktopSession.start();
  try {
    const app = session.launch([], {}, { executable });
    const id = await Promise.race([
      session.waitForWindow(),
      app.exited.then((exit) => {
        throw new Error(`${executable} ended with ${exit.code} before its window: ${exit.stderr}`);
      }),
    ]);
    await check(session, id);
    await session.exec('wmctrl', ['-i', '-c', id]);
    expect((await app.exited).code).toBe(0);
  } finally {
    await session.stop();
  }
}

describe('make install and make uninstall', () => {
  test.each([
    { given: 'no PREFIX', prefix: undefined, root: 'usr/local' },
    { given: 'PREFIX=/opt/zendula', prefix: '/opt/zendula', root: 'opt/zendula' },
  ])(
    'given $given: the listed files under DESTDIR/$root and nothing else; uninstall removes them all',
    async ({ prefix, root }) => {
      const destdir = tempDir('zendula-destdir-');
      const vars = [`DESTDIR=${destdir}`, ...(prefix ? [`PREFIX=${prefix}`] : [])];
      await ok('make', 'install', ...vars);
      expect(filesUnder(destdir)).toEqual(INSTALLED.map((file) => `${root}/${file}`));
      expect(statSync(join(destdir, root, 'bin/zendula')).mode & 0o111).toBe(0o111);

      await ok('make', 'uninstall', ...vars);
      expect(filesUnder(destdir)).toEqual([]);
    },
  );
});

describe('the installed files', () => {
  let prefix: string;
  beforeAll(async () => {
    const destdir = tempDir('zendula-staged-');
    await ok('make', 'install', `DESTDIR=${destdir}`);
    prefix = join(destdir, 'usr/local');
  });
  const entryPath = () => join(prefix, `share/applications/${IDENTIFIER}.desktop`);
  const metainfoPath = () => join(prefix, `share/metainfo/${IDENTIFIER}.metainfo.xml`);

  test('the desktop entry and the metadata pass their validators without a warning', async () => {
    const entry = await run('desktop-file-validate', [entryPath()]);
    expect(entry).toEqual({ code: 0, output: '' });
    const metadata = await run('appstreamcli', ['validate', '--no-net', metainfoPath()]);
    expect(metadata.code, metadata.output).toBe(0);
    expect(metadata.output).not.toMatch(/^[EW]: /m);
    expect(metadata.output).toMatch(/Validation was successful/);
  });

  test('the entry and the metadata name the installed executable, icon and each other', () => {
    const entry = desktopEntry(entryPath());
    const meta = metainfo(metainfoPath());
    expect(entry.get('Exec')).toBe(meta.binary);
    expect(filesUnder(prefix)).toContain(`bin/${entry.get('Exec')}`);
    const icons = filesUnder(prefix).filter((f) => f.startsWith('share/icons/hicolor/'));
    expect(icons).toHaveLength(ICON_SIZES.length + 1);
    for (const icon of icons)
      expect(basename(icon).replace(/\.(png|svg)$/, '')).toBe(entry.get('Icon'));
    expect(meta.id).toBe(IDENTIFIER);
    expect(meta.launchable).toBe(basename(entryPath()));
    expect(meta.name).toBe(entry.get('Name'));
    expect(meta.releases).toEqual([projectVersion()]);
  });

  test('each PNG icon is drawn at its folder size, and the scalable one is the source in data/', () => {
    for (const size of ICON_SIZES) {
      const png = readPng(
        readFileSync(join(prefix, `share/icons/hicolor/${size}x${size}/apps/${IDENTIFIER}.png`)),
      );
      expect([png.width, png.height]).toEqual([size, size]);
      const opaque = png.rgba.filter((_, i) => i % 4 === 3 && png.rgba[i] === 255).length;
      expect(opaque / (size * size), `${size} x ${size} is mostly painted`).toBeGreaterThan(0.5);
    }
    expect(
      readFileSync(join(prefix, `share/icons/hicolor/scalable/apps/${IDENTIFIER}.svg`)),
    ).toEqual(readFileSync(join(ROOT, `data/${IDENTIFIER}.svg`)));
  });

  test('the manual page reads without a warning and covers the options, the keys and where settings live', async () => {
    const page = join(prefix, 'share/man/man1/zendula.1.gz');
    const rendered = await run('man', ['--warnings', '-E', 'UTF-8', '-l', page]);
    expect(rendered.code, rendered.output).toBe(0);
    // man writes its warnings on standard error, which `run` puts first.
    expect(rendered.output.split('\n')[0]).toMatch(/^ZENDULA\(1\)/);
    const text = rendered.output.replace(/\u2010|\u2212/g, '-');
    const help = await ok(join(prefix, 'bin/zendula'), '--help');
    for (const option of help.match(/(?<=^|[\s,])--?[a-z][a-z-]*/gm)!)
      expect(text).toContain(option);
    for (const key of ['Space', 'Page Up', 'Delete', 'Escape', 'F1']) expect(text).toContain(key);
    expect(text).toContain(`$XDG_DATA_HOME/${IDENTIFIER}/`);
    expect(text).toMatch(/rm -rf/);
  });

  test('started from the staged tree, its window has the class the entry names and the installed icon at several sizes', async () => {
    const entry = desktopEntry(entryPath());
    await withWindow(join(prefix, 'bin/zendula'), async (session, id) => {
      const { cls, icons } = await windowIdentity(session, id);
      expect(cls).toBe(entry.get('StartupWMClass'));

      const sizes = icons.map((icon) => `${icon.width}x${icon.height}`);
      expect(new Set(sizes).size, sizes.join(' ')).toBeGreaterThan(1);
      for (const icon of icons) {
        expect(icon.width).toBe(icon.height);
        expect(ICON_SIZES).toContain(icon.width);
        // Pixel for pixel the installed PNG of that size: one source for both.
        const png = readPng(
          readFileSync(
            join(
              prefix,
              `share/icons/hicolor/${sizes[icons.indexOf(icon)]}/apps/${IDENTIFIER}.png`,
            ),
          ),
        );
        const argb = Array.from({ length: icon.width * icon.height }, (_, i) => {
          const [r, g, b, a] = png.rgba.subarray(i * 4, i * 4 + 4);
          return ((a! << 24) | (r! << 16) | (g! << 8) | b!) >>> 0;
        });
        expect(icon.argb).toEqual(argb);
      }
    });
  });
});

describe('the Debian package', () => {
  let deb: string;
  let unpacked: string;
  beforeAll(async () => {
    await ok('make', 'package');
    deb = join(NATIVE, `zendula_${projectVersion()}_amd64.deb`);
    unpacked = tempDir('zendula-deb-');
    await ok('dpkg-deb', '-x', deb, unpacked);
  });

  const field = async (name: string) => (await ok('dpkg-deb', '-f', deb, name)).trim();

  test('holds the installed files under /usr with its copyright and changelog, for the one version', async () => {
    const entries = (await ok('dpkg-deb', '-c', deb)).trim().split('\n');
    for (const entry of entries) expect(entry).toMatch(/^\S+ root\/root .* \.\/usr\//);
    const files = entries.map((e) => e.split(' ').pop()!).filter((path) => !path.endsWith('/'));
    expect(files.sort()).toEqual([...INSTALLED, ...PACKAGE_DOCS].map((f) => `./usr/${f}`).sort());

    expect(await field('Package')).toBe('zendula');
    expect(await field('Architecture')).toBe('amd64');
    expect(await field('Version')).toBe(projectVersion());
    expect(
      metainfo(join(unpacked, `usr/share/metainfo/${IDENTIFIER}.metainfo.xml`)).releases,
    ).toEqual([projectVersion()]);
    expect(JSON.parse(readFileSync(join(ROOT, 'package.json'), 'utf8'))).not.toHaveProperty(
      'version',
    );
    expect(await field('Maintainer')).toMatch(/^[^<>]+ <[^@\s<>]+@[^@\s<>]+\.[a-z]+>$/);
    // A summary line, then the long description.
    expect((await field('Description')).split('\n').length).toBeGreaterThan(2);
  });

  test('depends on the package of every library the executable links, and on the GStreamer plugins of Web Audio', async () => {
    const depends = (await field('Depends')).split(',').map((d) => d.trim().split(' ')[0]);
    expect(depends).toEqual(
      expect.arrayContaining([
        'gstreamer1.0-plugins-base',
        'gstreamer1.0-plugins-good',
        'libsndfile1',
      ]),
    );
    const needed = [
      ...(await ok('objdump', '-p', join(unpacked, 'usr/bin/zendula'))).matchAll(/NEEDED\s+(\S+)/g),
    ].map((m) => m[1]!);
    expect(needed).toEqual(expect.arrayContaining(['libgtk-3.so.0', 'libwebkit2gtk-4.1.so.0']));
    for (const library of needed) {
      const owners = (await ok('dpkg-query', '-S', `*/${library}`))
        .split('\n')
        .filter(Boolean)
        .map((line) => line.split(':')[0]!);
      expect(
        depends.some((d) => owners.includes(d)),
        `${library} from ${owners.join(', ')}`,
      ).toBe(true);
    }
  });

  test('lintian reports no error', async () => {
    const lintian = await run('lintian', [deb]);
    expect(lintian.output).not.toMatch(/^E: /m);
    expect(lintian.code, lintian.output).toBe(0);
  });

  test('lintian, asked for everything, says nothing about the manual page', async () => {
    const lintian = await run('lintian', ['--display-info', '--pedantic', deb]);
    const aboutManual = lintian.output
      .split('\n')
      .filter((line) => /man(ual)?[-_ ]?page|manpage|groff|zendula\.1/i.test(line));
    expect(aboutManual, lintian.output).toEqual([]);
  });

  test('unpacked into a temporary root, its executable starts and shows its window', async () => {
    await withWindow(join(unpacked, 'usr/bin/zendula'), async (session, id) => {
      expect((await session.geometry(id)).width).toBeGreaterThan(0);
    });
  });
});
