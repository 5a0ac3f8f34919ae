// What the tests and the benchmarks read of running processes from /proc: a
// process's children and descendants, their memory and the processor time
// they have used. Plain JavaScript, so that the benchmarks load it as it is;
// processes.d.mts types it for the tests.
import { readFileSync, readdirSync } from 'node:fs';

// The fields of /proc/PID/stat after the command name, which may hold blanks
// and parentheses: [state, ppid, ...]. Null once the process has gone.
function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return text.slice(text.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}

/** Every process now: its id, its parent's and its state (R, S, Z: ended but not reaped, ...). */
export function processTable() {
  const table = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const fields = stat(name);
    if (fields) table.push({ pid: Number(name), state: fields[0], ppid: Number(fields[1]) });
  }
  return table;
}

/** The children of a process that have not ended. */
export function livingChildren(parent) {
  return processTable()
    .filter((p) => p.ppid === parent && p.state !== 'Z')
    .map((p) => p.pid);
}

/** The process and all its descendants, parents first. */
export function descendants(pid) {
  const children = new Map();
  for (const { pid: child, ppid } of processTable()) {
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(child);
  }
  const out = [pid];
  for (let i = 0; i < out.length; i++) out.push(...(children.get(out[i]) ?? []));
  return out;
}

function statusKb(pid, file, field) {
  try {
    const text = readFileSync(`/proc/${pid}/${file}`, 'utf8');
    return Number(new RegExp(`${field}:\\s+(\\d+)`).exec(text)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

export const residentKb = (pid) => statusKb(pid, 'status', 'VmRSS');

/** Proportional set size: resident memory, shared pages divided among their users. */
export const pssKb = (pid) => statusKb(pid, 'smaps_rollup', 'Pss');

// Clock ticks a second of utime and stime (getconf CLK_TCK; 100 on Linux).
export const TICKS_PER_SECOND = 100;

/** User and system time a process has used, in clock ticks. */
export function cpuTicks(pid) {
  const fields = stat(pid);
  return fields ? Number(fields[11]) + Number(fields[12]) : 0;
}
