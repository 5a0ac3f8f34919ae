// The large number on the stage: while a count-in counts, its count; else,
// with "Show the count" on, the lead's beat in its bar as the picture shows
// it (what is heard now), checked once a drawn frame and written only when
// it changes.
import type { CountIn } from '../playback/count-in';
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
  const beatCount = (): string => {
    const { scene, playback, frames } = stage;
    const schedule = scene.lead()?.play.schedule;
    if (!showCount || !schedule || playback.paused) return '';
    const count = beatInBar(schedule, frames.displayTime(), measure());
    return count === null ? '' : String(count);
  };
  const update = (): void => {
    const counted = countIn?.shown ?? null;
    write(counted !== null ? String(counted) : beatCount());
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
  countIn?.events.on('shown', update);
  stage.frames.events.on('drawn', update);
  stage.playback.events.on('paused', update);
}
