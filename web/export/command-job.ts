// What `zendula --export` asks of the page: the host answers the page's
// "export-job" with the command's choices, and the page finds what they
// name among the user's stored scene, schemes and routines and the
// starter sets.
import type { StageLayout } from '../stage/types';
import {
  loadRoutines,
  loadScene,
  loadSchemes,
  playableItems,
  type Routine,
  type SceneBall,
  type Scheme,
} from '../storage';
import { EN } from '../texts/texts-en';
import { ES } from '../texts/texts-es';
import { setSceneBalls } from '../ui/set-scene';
import { STARTER_SETS } from '../ui/starter-sets';
import type { HostChannel } from '../ui/keep-awake';
import { EXPORT_REPLY_EVENT } from '../ui/host-export';

export interface CommandJob {
  /** The export's id on the host. */
  id: number;
  source: 'scene' | 'scheme' | 'set' | 'routine';
  name: string;
  bars: number;
  /** Above 0: the length in minutes instead of bars. */
  minutes: number;
  countIn: number;
  /** Whether the trainer and silent bars, as stored, play along. */
  practice: boolean;
  /** A sound file rendered, or a MIDI file (a name ending in .mid) made whole. */
  format: 'sound' | 'midi';
  /** Where random silence draws from, when the command gives it. */
  seed: number | null;
}

/** Asks the host for the command's job and waits for it. */
export function askCommandJob(
  channel: HostChannel,
  events: EventTarget = window,
): Promise<CommandJob> {
  return new Promise((resolve) => {
    const heard = (event: Event): void => {
      const detail = (event as CustomEvent<unknown>).detail as Partial<CommandJob> & {
        outcome?: string;
      };
      if (detail?.outcome !== 'job') return;
      events.removeEventListener(EXPORT_REPLY_EVENT, heard);
      resolve({
        id: Number(detail.id) || 0,
        source: detail.source ?? 'scene',
        name: String(detail.name ?? ''),
        bars: Number(detail.bars) || 8,
        minutes: Number(detail.minutes) || 0,
        countIn: Number(detail.countIn) || 0,
        practice: Number(detail.practice) > 0,
        format: detail.format === 'midi' ? 'midi' : 'sound',
        seed: typeof detail.seed === 'number' && detail.seed >= 0 ? detail.seed >>> 0 : null,
      });
    };
    events.addEventListener(EXPORT_REPLY_EVENT, heard);
    channel.postMessage({ type: 'export-job' });
  });
}

const same = (a: string, b: string): boolean =>
  a.trim().toLocaleLowerCase() === b.trim().toLocaleLowerCase();

/** What a job exports: balls, or a routine with the schemes it names (and its first item's balls). */
export interface CommandSubject {
  balls: SceneBall[];
  routine?: { routine: Routine; schemes: Scheme[] };
}

/**
 * What the job names, or why there is nothing, in a line for the
 * terminal. A set is found by its id or its name in either language; a
 * routine and a scheme by their names as saved.
 */
export function commandSubject(job: CommandJob, layout: StageLayout): CommandSubject | string {
  switch (job.source) {
    case 'scene':
      return { balls: loadScene() ?? [] };
    case 'scheme': {
      const scheme = loadSchemes().find((s) => s.name === job.name);
      return scheme ? { balls: scheme.balls } : `no scheme named “${job.name}”`;
    }
    case 'set': {
      const set = STARTER_SETS.find(
        (s) =>
          same(s.id, job.name) || same(EN[s.nameKey], job.name) || same(ES[s.nameKey], job.name),
      );
      return set ? { balls: setSceneBalls(set, layout) } : `no set named “${job.name}”`;
    }
    case 'routine': {
      const routine = loadRoutines().find((r) => r.name === job.name);
      if (!routine) return `no routine named “${job.name}”`;
      const schemes = loadSchemes();
      const first = playableItems(
        routine,
        schemes.map((s) => s.name),
      )[0];
      const scheme =
        first === undefined
          ? undefined
          : schemes.find((s) => s.name === routine.items[first]!.scheme);
      if (!scheme) return `the routine “${job.name}” has no saved scheme to play`;
      return { balls: scheme.balls, routine: { routine, schemes } };
    }
  }
}
