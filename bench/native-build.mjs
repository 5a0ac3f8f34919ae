// The benches' own small C programs in bench/reference, built into
// build/bench with the system's compiler when their source is newer than
// the program.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, statSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** Builds bench/reference/NAME.c against the pkg-config packages; returns the program's path. */
export function buildNative(name, packages) {
  const source = fileURLToPath(new URL(`./reference/${name}.c`, import.meta.url));
  const program = fileURLToPath(new URL(`../build/bench/${name}`, import.meta.url));
  if (existsSync(program) && statSync(program).mtimeMs > statSync(source).mtimeMs) return program;
  mkdirSync(fileURLToPath(new URL('../build/bench/', import.meta.url)), { recursive: true });
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', ...packages])
    .toString()
    .trim()
    .split(/\s+/);
  execFileSync('gcc', ['-O2', '-Wall', '-Wextra', '-o', program, source, ...flags, '-lm']);
  return program;
}
