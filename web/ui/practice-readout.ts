// What practice shows and says while it runs: the timer's time left in a
// small readout, and in the live region each step of the trainer, the
// target reached and the end of the practice time; never a beat.
import type { Practice } from '../stage/practice';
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
  practice.events = {
    stepped: (bpm) => say(textWith('sayTrainerStep', { tempo: spokenTempo(bpm, musical()) })),
    reachedTarget: (bpm) =>
      say(textWith('sayTrainerTarget', { tempo: spokenTempo(bpm, musical()) })),
    timeUp: () => say(text('sayTimeUp')),
    timerChanged: (seconds) => {
      left = seconds;
      show();
    },
  };
  left = practice.timerMinutes > 0 ? practice.timerMinutes * 60 : null;
  show();
  return {
    refreshTexts() {
      shown = null;
      show();
    },
  };
}
