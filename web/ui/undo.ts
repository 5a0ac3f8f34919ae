// Bringing back what was just deleted: the last ball, cleared scene or scheme, for a few
// seconds after it went, from the notice's Undo button or with Ctrl+Z. One
// deletion is kept at a time; the next one takes its place. The ball
// or scene itself is kept by the scene model, which puts it back.
import { restoreCleared, restoreDeleted } from '../stage/scene-ops';
import type { Stage } from '../stage/stage';
import {
  loadRoutines,
  restoreScheme,
  saveRoutines,
  withRoutineRestored,
  type Routine,
  type Scheme,
} from '../storage';
import { text, textWith } from '../texts/i18n';
import { backWords, spoken } from './announcements';

/** How long a deletion can be undone, and the notice shows. */
export const UNDO_SECONDS = 8;

export type Deletion =
  | { kind: 'ball' }
  | { kind: 'scene' }
  | { kind: 'scheme'; scheme: Scheme }
  | { kind: 'routine'; routine: Routine; index: number };

/** The notice that shows what went, with its Undo button. */
export interface UndoNotice {
  show(message: string, seconds: number): void;
  hide(): void;
}

export interface UndoParts {
  stage: Stage;
  notice: UndoNotice;
  say(message: string): void;
  // Something came back: the open sheet's cards show it.
  restored(): void;
  // Milliseconds; the page's clock, which runs on while the stage is paused.
  now?: () => number;
}

export interface Undo {
  deleted(what: Deletion): void;
  undo(): void;
}

export function noticeText(what: Deletion): string {
  if (what.kind === 'ball') return text('noticeBallDeleted');
  if (what.kind === 'scene') return text('noticeSceneCleared');
  if (what.kind === 'routine') return textWith('noticeRoutineDeleted', { name: what.routine.name });
  return textWith('noticeSchemeDeleted', { name: what.scheme.name });
}

export function makeUndo(parts: UndoParts): Undo {
  const { stage, notice, say } = parts;
  const { scene } = stage;
  const now = parts.now ?? (() => performance.now());
  let last: Deletion | null = null;
  let until = -Infinity;

  const done = (): void => {
    last = null;
    notice.hide();
  };

  return {
    deleted(what) {
      // A scheme deleted after a ball takes its place: the ball is gone for good.
      if (what.kind === 'scheme' || what.kind === 'routine') scene.forgetDeleted();
      last = what;
      until = now() + UNDO_SECONDS * 1000;
      notice.show(noticeText(what), UNDO_SECONDS);
    },
    undo() {
      const what = now() < until ? last : null;
      if (
        !what ||
        (what.kind === 'ball' && !scene.deleted) ||
        (what.kind === 'scene' && !scene.cleared)
      ) {
        done();
        say(text('sayNothingToUndo'));
        return;
      }
      if (what.kind === 'routine') {
        // A routine made under its name since stays.
        const list = loadRoutines();
        const next = withRoutineRestored(list, what.routine, what.index);
        done();
        if (next === list) {
          say(text('sayNothingToUndo'));
          return;
        }
        saveRoutines(next);
        say(textWith('sayRoutineBack', { name: what.routine.name }));
        parts.restored();
        return;
      }
      if (what.kind === 'scheme') {
        // A scheme saved under its name since is newer and stays.
        const back = restoreScheme(what.scheme);
        done();
        say(
          back ? textWith('saySchemeBack', { name: what.scheme.name }) : text('sayNothingToUndo'),
        );
        if (back) parts.restored();
        return;
      }
      // Balls come back as they go: not while the stage is locked, and not
      // onto a full stage; the deletion is kept for when they can.
      if (scene.locked) {
        say(text('sayLocked'));
        return;
      }
      if (what.kind === 'scene') {
        const back = restoreCleared(stage);
        if (!back) {
          say(text('sayFull'));
          return;
        }
        done();
        parts.restored();
        say(textWith('saySceneBack', { count: scene.balls.length }));
        return;
      }
      const ball = restoreDeleted(stage);
      if (!ball) {
        say(text('sayFull'));
        return;
      }
      done();
      parts.restored();
      say(backWords(spoken(scene, ball), scene.settings.musical));
    },
  };
}
