// What a running routine shows on the stage: the routine, its item (n of
// all), what is left of the item and which scheme comes next; refreshed
// once a drawn frame, written only when it changes. A new item, and the
// end, are said in the live region.
import type { RoutineRunner, RoutineState } from '../playback/routine-runner';
import { formatRemaining } from '../stage/practice-plan';
import type { Stage } from '../stage/stage';
import { text, textWith } from '../texts/i18n';
import { byId, setText } from './dom';

export function routineWords(state: RoutineState | null): string {
  if (!state) return '';
  const left =
    'bars' in state.left
      ? textWith('routineBarsLeft', { bars: state.left.bars })
      : textWith('routineTimeLeft', { time: formatRemaining(state.left.seconds) });
  const now = textWith('routineNow', {
    routine: state.routine,
    index: state.index + 1,
    count: state.count,
    scheme: state.scheme,
    left,
  });
  const next =
    state.next === null ? text('routineLast') : textWith('routineNext', { scheme: state.next });
  return `${now} · ${next}`;
}

export interface RoutineReadout {
  refreshTexts(): void;
}

export function attachRoutineReadout(
  doc: Document,
  stage: Stage,
  routines: RoutineRunner,
  say: (message: string) => void,
): RoutineReadout {
  const readout = byId(doc, 'routine-now');
  let shown: string | null = null;
  const show = (): void => {
    const words = routineWords(routines.state);
    if (words === shown || !readout) return;
    shown = words;
    setText(readout, words);
    readout.hidden = words === '';
  };
  let name: string | null = null;
  routines.events.on('changed', ({ state }) => {
    if (state) {
      say(
        textWith('sayRoutineItem', {
          scheme: state.scheme,
          index: state.index + 1,
          count: state.count,
        }),
      );
    } else if (name !== null) {
      say(textWith('sayRoutineEnd', { name }));
    }
    name = state?.routine ?? null;
    show();
    stage.frames.requestFrame();
  });
  stage.frames.events.on('drawn', show);
  stage.playback.events.on('paused', show);
  return {
    refreshTexts() {
      shown = null;
      show();
    },
  };
}
