// The text block in the upper left corner: one line per ball, in columns
// padded with blanks so the lines of a monospace block line up.
import { shownTempo, tempoName } from '../stage/scales';
import { materialName, noteName, voicingName } from '../texts/i18n';

export interface BallInfoEntry {
  bpm: number;
  toneIndex: number; // the fixed tone, or the one the thread gives
  material: number;
  voicing: number;
  // No tempo to show: a ball at rest that was never given one.
  noTempo?: boolean;
}

export const NO_TEMPO = '—';

// The number of a ball counts from 1; the tempo name (musical mode) names
// the tempo as shown, so the two never disagree.
export function ballInfoLine(index: number, ball: BallInfoEntry, musical: boolean): string {
  const fields = [String(index + 1).padStart(2)];
  // Without a tempo the unit column stays blank, so the columns after it
  // still line up; a tempo name would have nothing to name.
  if (ball.noTempo) fields.push(NO_TEMPO.padStart(3), ...(musical ? [] : ['   ']));
  else {
    fields.push(
      shownTempo(ball.bpm).padStart(3),
      musical ? tempoName(Math.round(ball.bpm)) : 'BPM',
    );
  }
  fields.push(noteName(ball.toneIndex).padEnd(4), materialName(ball.material));
  if (ball.voicing !== 0) fields.push(voicingName(ball.voicing));
  return fields.join(' ');
}

export function ballInfoText(balls: readonly BallInfoEntry[], musical: boolean): string {
  return balls.map((ball, i) => ballInfoLine(i, ball, musical)).join('\n');
}
