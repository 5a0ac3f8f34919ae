// What the page reads out about the stage: the ball-count chip, the
// set-name button and the ball info block. The frame loop and the scene's
// events call these, so each touches the page only as much as it must.
import { ballHasNoTempo } from '../scene/ball';
import { MAX_BALLS, type SceneModel } from '../scene/model';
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
  scene: SceneModel,
  musical: () => boolean,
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
    updateBallCount(count = scene.balls.length) {
      if (!chip || count === shownCount) return;
      shownCount = count;
      chip.textContent = `${count}/${MAX_BALLS}`;
      chip.classList.toggle('full', count >= MAX_BALLS);
    },
    updateBallInfo() {
      if (!info) return;
      if (scene.locked || scene.balls.length === 0 || menuOpen()) {
        showInfo(info, '', -1);
        info.hidden = true;
        return;
      }
      const entries = scene.balls.map((ball) => ({
        bpm: ball.music.bpm,
        toneIndex: scene.toneIndexOf(ball),
        material: ball.music.material,
        voicing: ball.music.voicing,
        noTempo: ballHasNoTempo(ball),
      }));
      const selected = scene.selected();
      showInfo(
        info,
        ballInfoText(entries, musical()),
        selected ? scene.balls.indexOf(selected) : -1,
      );
      info.hidden = false;
    },
    updateSetName() {
      const name = setLabelName(scene.label);
      if (setName) {
        setName.textContent = name;
        // A name cut short by a narrow window is whole on hover (a screen
        // reader reads the whole text anyway).
        setName.title = name;
        setName.hidden = name === '';
      }
    },
  };
}
