// What the live region says about the balls, in the current language: the
// same facts a sighted user reads in the ball info line.
import { ballHasNoTempo, type Ball } from '../scene/ball';
import type { SceneModel } from '../scene/model';
import type { PracticeSwitches } from '../stage/practice-plan';
import { shownTempo, tempoName } from '../stage/scales';
import { materialName, noteName, text, textWith } from '../texts/i18n';

export interface SpokenBall {
  number: number; // from 1, as in the ball info and the Scene tab
  bpm: number;
  toneIndex: number;
  material: number;
  noTempo?: boolean; // at rest, never given a tempo
}

/** The ball as the live region speaks of it. */
export function spoken(scene: SceneModel, ball: Ball): SpokenBall {
  return {
    number: scene.balls.indexOf(ball) + 1,
    bpm: ball.music.bpm,
    toneIndex: scene.toneIndexOf(ball),
    material: ball.music.material,
    noTempo: ballHasNoTempo(ball),
  };
}

/** A tempo as the ball info shows it: "120 BPM", or in musical mode "120 Allegretto". */
export function spokenTempo(bpm: number, musical: boolean): string {
  return `${shownTempo(bpm)} ${musical ? tempoName(Math.round(bpm)) : 'BPM'}`;
}

function values(ball: SpokenBall, musical: boolean) {
  return {
    number: ball.number,
    tempo: ball.noTempo ? text('noTempo') : spokenTempo(ball.bpm, musical),
    note: noteName(ball.toneIndex),
    instrument: materialName(ball.material),
  };
}

/** The selected ball after a change or a new choice. */
export function ballWords(ball: SpokenBall, musical: boolean): string {
  return textWith('sayBall', values(ball, musical));
}

export function addedWords(ball: SpokenBall, musical: boolean): string {
  return textWith('sayAdded', values(ball, musical));
}

/** A deleted ball brought back. */
export function backWords(ball: SpokenBall, musical: boolean): string {
  return textWith('sayBallBack', values(ball, musical));
}

/** A removal, and the ball selected after it if there is one. */
export function removedWords(count: number, selected: SpokenBall | null, musical: boolean): string {
  const removed = textWith('sayRemoved', { count });
  return selected ? `${removed}. ${ballWords(selected, musical)}` : removed;
}

export function everyTempoWords(bpm: number, musical: boolean): string {
  return textWith('sayEveryTempo', { tempo: spokenTempo(bpm, musical) });
}

/** Tap tempo: the lead's new tempo, the others scaled with it. */
export function tapTempoWords(bpm: number, musical: boolean): string {
  return textWith('sayTapTempo', { tempo: spokenTempo(bpm, musical) });
}

export function instrumentWords(material: number): string {
  return textWith('sayInstrument', { instrument: materialName(material) });
}

/** What the practice key switched: "Practice on: tempo trainer and silent bars". */
export function practiceWords(change: { on: boolean; switched: PracticeSwitches }): string {
  const { trainer, silence } = change.switched;
  const what = text(
    trainer && silence
      ? 'practiceWhatBoth'
      : trainer
        ? 'practiceWhatTrainer'
        : 'practiceWhatSilence',
  );
  return textWith(change.on ? 'sayPracticeOn' : 'sayPracticeOff', { what });
}
