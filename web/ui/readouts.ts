// What the page reads out about the stage: the ball-count chip, the
// set-name button and the ball info block. The stage calls these from its
// frame loop, so each touches the page only as much as it must.
import { hasNoTempo } from '../stage/ball';
import { MAX_BALLS, type StageController } from '../stage/controller';
import { saveSetLabel } from '../storage';
import { ballInfoText } from './ball-info';
import { byId } from './dom';
import { setLabelName } from './set-label-name';

export interface Readouts {
  updateBallCount(count?: number): void;
  updateBallInfo(): void;
  updateSetName(): void;
}

export function makeReadouts(
  doc: Document,
  stage: StageController,
  menuOpen: () => boolean,
): Readouts {
  const chip = byId(doc, 'ball-count');
  const setName = byId(doc, 'set-name');
  const info = byId(doc, 'ball-info');
  let shownCount: number | null = null;
  let shownInfo: string | null = null;
  let shownSelected = -1;

  // One line per ball; the selected ball's line stands out (the page's
  // style lights it), the text itself is the same either way.
  const showInfo = (el: HTMLElement, lines: string, selected: number): void => {
    if (lines === shownInfo && selected === shownSelected) return;
    shownInfo = lines;
    shownSelected = selected;
    el.replaceChildren();
    lines.split('\n').forEach((line, i) => {
      if (i > 0) el.append('\n');
      if (i !== selected) {
        el.append(line);
        return;
      }
      const mark = doc.createElement('span');
      mark.className = 'selected';
      mark.textContent = line;
      el.append(mark);
    });
  };

  return {
    updateBallCount(count = stage.balls.length) {
      if (!chip || count === shownCount) return;
      shownCount = count;
      chip.textContent = `${count}/${MAX_BALLS}`;
      chip.classList.toggle('full', count >= MAX_BALLS);
    },
    updateBallInfo() {
      if (!info) return;
      if (stage.locked || stage.balls.length === 0 || menuOpen()) {
        showInfo(info, '', -1);
        info.hidden = true;
        return;
      }
      const entries = stage.balls.map((ball) => ({
        bpm: ball.gesture.bpm,
        toneIndex: stage.toneIndexOf(ball),
        material: ball.material,
        voicing: ball.voicing,
        noTempo: hasNoTempo(ball),
      }));
      const selected = stage.selectedBall();
      showInfo(
        info,
        ballInfoText(entries, stage.settings.musical),
        selected ? stage.balls.indexOf(selected) : -1,
      );
      info.hidden = false;
    },
    updateSetName() {
      const name = setLabelName(stage.setLabel);
      if (setName) {
        setName.textContent = name;
        setName.hidden = name === '';
      }
      saveSetLabel(stage.setLabel);
    },
  };
}
