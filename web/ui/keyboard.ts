// The page's keys: one listener for the whole document turns a key press
// into its action (key-map.ts) and carries it out through the same
// operations as the dock, the instrument menu, the sheet and the stage's
// own key operations; the live region then says what changed.
import type { Ball } from '../scene/ball';
import type { Practice } from '../playback/practice';
import type { RoutineRunner } from '../playback/routine-runner';
import type { StageSettings } from '../stage/settings';
import type { Stage } from '../stage/stage';
import {
  addBallByKey,
  removeSelected,
  selectNeighbour,
  stepSelectedTempo,
  stepSelectedTone,
} from '../stage/key-ops';
import { text } from '../texts/i18n';
import {
  addedWords,
  ballWords,
  instrumentWords,
  practiceWords,
  removedWords,
  spoken,
} from './announcements';
import type { Dock } from './dock';
import { focusStage } from './dom';
import { escapeStep, keyAction, type FocusKind, type KeyAction } from './key-map';
import type { MaterialsMenu } from './materials-menu';
import type { MenuSheet } from './menu-sheet';
import type { Undo } from './undo';

export interface KeyboardParts {
  dock: Dock;
  materials: MaterialsMenu;
  sheet: MenuSheet;
  say(message: string): void;
  // Shows a short notice on the page, for what the screen shows nowhere else.
  tell?(message: string, seconds: number): void;
  undo: Undo;
  practice?: Practice | null;
  routines?: Pick<RoutineRunner, 'next' | 'previous'> | null;
}

// Long enough to read a few words, short enough not to linger over the stage.
const PRACTICE_NOTICE_SECONDS = 2.5;

// Inputs that take typed keys; a check box only takes Space, as a button.
// A slider takes the arrows, Home, End and the page keys for itself.
const TYPED_INPUTS = new Set([
  'text',
  'number',
  'search',
  'email',
  'url',
  'tel',
  'password',
  'range',
]);

/**
 * What kind of focus a key lands on. A button, check box or tab counts as
 * a control only when the keyboard put the focus there: a button still
 * focused after a click must not take Space from Pause. (The browser's
 * :focus-visible cannot tell: any key press makes the focus visible before
 * the page hears of the key.)
 */
export function focusKind(el: Element | null, byPointer: boolean): FocusKind {
  if (!(el instanceof HTMLElement)) return 'page';
  if (el.isContentEditable || el instanceof HTMLTextAreaElement) return 'field';
  if (el instanceof HTMLSelectElement) return 'field';
  if (el instanceof HTMLInputElement) {
    if (TYPED_INPUTS.has(el.type)) return 'field';
    return byPointer ? 'page' : 'control';
  }
  if (el instanceof HTMLButtonElement || el.getAttribute('role') === 'tab') {
    return byPointer ? 'page' : 'control';
  }
  return 'page';
}

// A button, check box, radio or tab: what Space and Enter press.
function isControl(el: Element | null): boolean {
  return el instanceof HTMLElement && focusKind(el, false) === 'control';
}

// Remembers which element got the focus from a pointer press: a focus that
// moves between a press and the end of its click (whose handlers may move
// it on, as opening the sheet does) came from the pointer.
function watchFocusOrigin(doc: Document): (el: Element | null) => boolean {
  let pressing = false;
  let pointerFocused: EventTarget | null = null;
  doc.addEventListener('pointerdown', () => (pressing = true), true);
  doc.addEventListener('keydown', () => (pressing = false), true);
  // Bubbling, so after the click's own handlers.
  doc.addEventListener('click', () => (pressing = false));
  doc.addEventListener('focusin', (event) => {
    pointerFocused = pressing ? event.target : null;
  });
  return (el) => el !== null && el === pointerFocused;
}

export function attachKeyboard(
  doc: Document,
  stage: Stage,
  settings: StageSettings,
  parts: KeyboardParts,
): void {
  const { dock, materials, sheet, say } = parts;
  const { scene, playback, frames } = stage;
  const byPointer = watchFocusOrigin(doc);
  const musical = (): boolean => settings.musical;
  const sayBall = (ball: Ball | null): void =>
    say(ball ? ballWords(spoken(scene, ball), musical()) : text('sayNoBall'));

  // The lock keeps the balls from being changed by key as by pointer.
  const CHANGES_BALLS: ReadonlySet<KeyAction['type']> = new Set([
    'tempo',
    'tone',
    'remove',
    'newBall',
    'instrument',
  ]);

  // A held Up, Down, Page Up or Page Down steps on every repeat, but the
  // scene is stored and the ball spoken of once, when the key is let go:
  // a screen reader would otherwise queue a sentence per repeat.
  let held: { code: string; ball: Ball | null; end: () => void } | null = null;
  const letGo = (): void => {
    if (!held) return;
    const { ball, end } = held;
    held = null;
    end();
    sayBall(ball && scene.balls.includes(ball) ? ball : scene.selected());
  };

  const run = (action: KeyAction, code: string): void => {
    if (scene.locked && CHANGES_BALLS.has(action.type)) {
      say(text('sayLocked'));
      return;
    }
    // A key that can set a ball sounding opens the sleeping sound device first.
    if (
      action.type === 'pause' ||
      action.type === 'newBall' ||
      action.type === 'tempo' ||
      action.type === 'tone'
    ) {
      playback.wake();
    }
    switch (action.type) {
      case 'pause':
        dock.togglePause();
        break;
      case 'mute':
        dock.toggleMute();
        break;
      case 'lock':
        dock.toggleLock();
        break;
      case 'tap':
        sheet.tapTempo();
        break;
      case 'practice':
        if (!parts.practice) break;
        {
          const words = practiceWords(parts.practice.toggle());
          say(words);
          parts.tell?.(words, PRACTICE_NOTICE_SECONDS);
          sheet.syncPractice();
          break;
        }
      case 'item':
        // The item changed is told by the routine's readout.
        if (action.step > 0) parts.routines?.next();
        else parts.routines?.previous();
        break;
      case 'tempo':
      case 'tone': {
        // The scene is stored once, when the key is let go.
        const end = held?.code === code ? null : scene.beginGroup();
        const ball =
          action.type === 'tempo'
            ? stepSelectedTempo(stage, action.step, action.big)
            : stepSelectedTone(stage, action.step);
        if (end) held = { code, ball, end };
        else if (held) held.ball = ball;
        break;
      }
      case 'select':
        sayBall(selectNeighbour(stage, action.step));
        break;
      case 'remove': {
        const result = removeSelected(stage);
        if (!result.removed) sayBall(result.selected);
        else {
          const next = result.selected ? spoken(scene, result.selected) : null;
          say(removedWords(scene.balls.length, next, musical()));
        }
        if (result.deleted) parts.undo.deleted({ kind: 'ball' });
        break;
      }
      case 'undo': {
        parts.undo.undo();
        break;
      }
      case 'newBall': {
        const ball = addBallByKey(stage);
        say(ball ? addedWords(spoken(scene, ball), musical()) : text('sayFull'));
        break;
      }
      case 'instrument':
        materials.choose(action.index);
        say(instrumentWords(settings.material));
        break;
      case 'escape':
        switch (
          escapeStep({
            sheetOpen: sheet.isOpen(),
            instrumentsOpen: materials.isOpen(),
            selected: scene.selected() !== null,
          })
        ) {
          case 'sheet':
            sheet.closeMenu();
            break;
          case 'instruments':
            materials.close();
            break;
          case 'selection':
            scene.select(null);
            say(text('sayNoSelection'));
            break;
          default:
            break;
        }
        break;
      case 'help':
        sheet.openKeys();
        break;
    }
  };

  // The key whose press the page took: its repeats and its release are the
  // page's too, so that a focused button does not act on them (held
  // Space: pause, then the button's own click on release).
  let taken: string | null = null;

  doc.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.isComposing) return;
    if (held && held.code !== event.code) letGo();
    const active = doc.activeElement;
    const clicked = byPointer(active) && isControl(active);
    const action = keyAction(
      {
        key: event.key,
        code: event.code,
        shift: event.shiftKey,
        ctrl: event.ctrlKey,
        alt: event.altKey,
        meta: event.metaKey,
        repeat: event.repeat,
      },
      {
        focus: focusKind(active, byPointer(active)),
        sheetOpen: sheet.isOpen(),
      },
    );
    if (!action) {
      if (event.repeat && taken === event.code) event.preventDefault();
      // Enter presses only a control the keyboard is on, as Space does.
      else if (clicked && event.key === 'Enter') event.preventDefault();
      return;
    }
    event.preventDefault();
    // A key the stage takes from a clicked button takes the focus too, so
    // that the button shows no ring it has not got: outside the sheet the
    // focus goes to the stage (inside, it stays in the dialog).
    if (clicked && !sheet.isOpen()) focusStage(doc);
    taken = event.code;
    frames.showFocus(true);
    run(action, event.code);
  });

  doc.addEventListener('keyup', (event) => {
    if (taken === event.code) {
      taken = null;
      event.preventDefault();
    }
    if (held && held.code === event.code) letGo();
  });
  // A key let go while the window had no focus sends no release.
  doc.defaultView?.addEventListener('blur', letGo);
}
