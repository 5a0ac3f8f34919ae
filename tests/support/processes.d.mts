// Types of processes.mjs for the TypeScript tests.
export interface ProcessEntry {
  pid: number;
  ppid: number;
  state: string;
}

export function processTable(): ProcessEntry[];
export function livingChildren(parent: number): number[];
export function descendants(pid: number): number[];
export function residentKb(pid: number): number;
export function pssKb(pid: number): number;
export const TICKS_PER_SECOND: number;
export function cpuTicks(pid: number): number;
