// The large number on the stage: while a count-in counts, its count; else,
// with "Show the count" on, the lead's beat in its bar. Both as the picture
// shows the stage (what is heard now), checked once a drawn frame and
// written only when they change.
import { countShownAt, type CountIn } from '../playback/count-in';
import { beatInBar } from '../stage/beat-count';
import type { Stage } from '../stage/stage';
import { loadShowCount, saveShowCount } from '../storage';
import { byId } from './dom';

export function attachCountReadout(
  doc: Document,
  stage: Stage,
  measure: () => number,
  countIn: CountIn | null,
): void {
  const shown = byId(doc, 'count-in');
  const box = byId<HTMLInputElement>(doc, 'show-count');
  let showCount = loadShowCount();
  let text = '';
  const write = (next: string): void => {
    if (next === text || !shown) return;
    text = next;
    shown.textContent = next;
  };
  const beatCount = (t: number): string => {
    const { scene, playback } = stage;
    const schedule = scene.lead()?.play.schedule;
    if (!showCount || !schedule || playback.paused) return '';
    const count = beatInBar(schedule, t, measure());
    return count === null ? '' : String(count);
  };
  const update = (): void => {
    const plan = countIn?.plan ?? null;
    const t = stage.frames.displayTime();
    if (plan && t < plan.end) {
      const counted = countShownAt(plan, t);
      write(counted === null ? '' : String(counted));
    } else {
      write(beatCount(t));
    }
  };
  if (box) {
    box.checked = showCount;
    box.addEventListener('change', () => {
      showCount = box.checked;
      saveShowCount(showCount);
      stage.frames.requestFrame();
      update();
    });
  }
  // The count's numbers change while no frame may be drawn yet.
  countIn?.events.on('shown', () => stage.frames.requestFrame());
  stage.frames.events.on('drawn', update);
  stage.playback.events.on('paused', update);
}
