// What `zendula --export` asks of the page: the host answers the page's
// "export-job" with the command's choices, and the page finds the balls
// they name among the user's stored scene, schemes and the starter sets.
import type { StageLayout } from '../stage/types';
import { loadScene, loadSchemes, type SceneBall } from '../storage';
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
      });
    };
    events.addEventListener(EXPORT_REPLY_EVENT, heard);
    channel.postMessage({ type: 'export-job' });
  });
}

const same = (a: string, b: string): boolean =>
  a.trim().toLocaleLowerCase() === b.trim().toLocaleLowerCase();

/**
 * The balls the job names, or why there are none, in a line for the
 * terminal. A set is found by its id or its name in either language.
 */
export function commandBalls(job: CommandJob, layout: StageLayout): SceneBall[] | string {
  switch (job.source) {
    case 'scene':
      return loadScene() ?? [];
    case 'scheme': {
      const scheme = loadSchemes().find((s) => s.name === job.name);
      return scheme ? scheme.balls : `no scheme named “${job.name}”`;
    }
    case 'set': {
      const set = STARTER_SETS.find(
        (s) =>
          same(s.id, job.name) || same(EN[s.nameKey], job.name) || same(ES[s.nameKey], job.name),
      );
      return set ? setSceneBalls(set, layout) : `no set named “${job.name}”`;
    }
    case 'routine':
      return `no routine named “${job.name}”: this Zendula keeps no routines`;
  }
}
