// What practice shows and says while it runs: the timer's time left in a
// small readout, and in the live region each step of the trainer, the
// target reached and the end of the practice time; never a beat.
import type { Practice } from '../playback/practice';
import { formatRemaining } from '../stage/practice-plan';
import { text, textWith } from '../texts/i18n';
import { spokenTempo } from './announcements';
import { byId, setText } from './dom';

export interface PracticeReadout {
  refreshTexts(): void;
}

export function attachPracticeReadout(
  doc: Document,
  practice: Practice,
  say: (message: string) => void,
  musical: () => boolean,
): PracticeReadout {
  const readout = byId(doc, 'practice-time');
  let left: number | null = null;
  let shown: string | null = null;
  const show = (): void => {
    const words = left === null ? '' : textWith('timeLeft', { time: formatRemaining(left) });
    if (words === shown || !readout) return;
    shown = words;
    setText(readout, words);
    readout.hidden = words === '';
  };
  const on = practice.events;
  on.on('stepped', ({ tempo }) =>
    say(textWith('sayTrainerStep', { tempo: spokenTempo(tempo, musical()) })),
  );
  on.on('reachedTarget', ({ tempo }) =>
    say(textWith('sayTrainerTarget', { tempo: spokenTempo(tempo, musical()) })),
  );
  on.on('timeUp', () => say(text('sayTimeUp')));
  on.on('timerChanged', ({ left: seconds }) => {
    left = seconds;
    show();
  });
  left = practice.timerMinutes > 0 ? practice.timerMinutes * 60 : null;
  show();
  return {
    refreshTexts() {
      shown = null;
      show();
    },
  };
}
