// What practice shows and says while it runs. On the stage, a small status
// under the balls' reach: the trainer's step and target, whether the bar
// heard now is a silent one, and the timer's time left; read at the frame's
// display time, as the picture shows the stage, and written only when it
// changes. In the live region, each step of the trainer, the target
// reached and the end of the practice time; never a beat.
import type { Practice } from '../playback/practice';
import type { FrameLoop } from '../stage/frame-loop';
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
  // The picture's clock and its frames, on which a silent bar is seen.
  frames: Pick<FrameLoop, 'displayTime' | 'events'> | null = null,
): PracticeReadout {
  const box = byId(doc, 'practice-status');
  const step = byId(doc, 'practice-step');
  const bar = byId(doc, 'practice-silent');
  const time = byId(doc, 'practice-time');
  let left: number | null = null;
  const shown = new Map<HTMLElement, string>();
  // One part of the status; an empty part is hidden.
  const write = (el: HTMLElement | null, words: string): void => {
    if (!el || shown.get(el) === words) return;
    shown.set(el, words);
    setText(el, words);
    el.hidden = words === '';
  };
  const show = (): void => {
    const now = frames?.displayTime() ?? practice.playback.stageTime();
    const { trainer, silent } = practice.status(now);
    const target = trainer ? spokenTempo(trainer.target, musical()) : '';
    write(
      step,
      !trainer
        ? ''
        : trainer.mode === 'step'
          ? textWith('statusStep', { step: trainer.step, steps: trainer.steps, tempo: target })
          : textWith('statusSmooth', { tempo: target }),
    );
    write(bar, silent === null ? '' : text(silent ? 'statusSilent' : 'statusPlaying'));
    bar?.classList.toggle('silent', silent === true);
    write(time, left === null ? '' : textWith('timeLeft', { time: formatRemaining(left) }));
    const hidden = !trainer && silent === null && left === null;
    if (box) box.hidden = hidden;
    // The page's style lifts the notices above the status.
    doc.body.classList.toggle('practice-shown', !hidden);
  };
  const on = practice.events;
  on.on('stepped', ({ tempo }) => {
    say(textWith('sayTrainerStep', { tempo: spokenTempo(tempo, musical()) }));
    show();
  });
  on.on('reachedTarget', ({ tempo }) => {
    say(textWith('sayTrainerTarget', { tempo: spokenTempo(tempo, musical()) }));
    show();
  });
  on.on('timeUp', () => say(text('sayTimeUp')));
  on.on('timerChanged', ({ left: seconds }) => {
    left = seconds;
    show();
  });
  on.on('switched', show);
  frames?.events.on('drawn', () => show());
  left = practice.timerMinutes > 0 ? practice.timerMinutes * 60 : null;
  show();
  return {
    refreshTexts() {
      shown.clear();
      show();
    },
  };
}
