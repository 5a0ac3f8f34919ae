import { beforeAll, describe, expect, test } from 'vitest';
import type { Ball } from './ball';
import {
  addBallByKey,
  FIRST_KEY_TEMPO,
  removeSelected,
  selectNeighbour,
  stepSelectedTempo,
  stepSelectedTone,
} from './key-ops';
import { endDrag, pointerDown, pointerMove } from './pointer';
import { lengthFromToneIndex } from './scales';
import { defaultSettings, loadCoreForTests, makeStage, storedScene } from './stage.fixture';
import type { BallChange } from './ball';
import type { StageController } from './controller';

beforeAll(loadCoreForTests);

// Three balls, listed out of position order: seq 1 at x 640 (swinging at
// 100 BPM), seq 2 at 1000, seq 3 at 300.
function threeBalls(musical = false) {
  const t = makeStage(1280, 720, { ...defaultSettings(), musical });
  for (const [x, bpm] of [
    [640, 100.4],
    [1000, 80],
    [300, 140],
  ] as const) {
    const ball = t.stage.createBall(x, 250);
    ball.gesture.set_tempo(bpm);
    t.stage.syncBall(ball);
    t.stage.balls.push(ball);
  }
  t.stage.startBall(t.stage.balls[0]!);
  return t;
}

// What an edit and the store leave of a ball: comparable across stages.
function state(stage: StageController, ball: Ball) {
  return {
    bpm: ball.bpm,
    note: ball.note,
    thread: ball.thread,
    homeAngle: ball.homeAngle,
    sounding: ball.sounding,
    start: ball.start,
    beat: ball.schedule?.beat_duration,
    stored: stage.sceneSnapshot()[stage.balls.indexOf(ball)],
  };
}

describe('a key changes the selected ball as the Scene tab does', () => {
  test.each([
    // From a stored fraction a key goes to whole tempos.
    ['Up', (s: StageController) => stepSelectedTempo(s, 1, false), { bpm: 101 }],
    ['Shift+Down', (s: StageController) => stepSelectedTempo(s, -1, true), { bpm: 91 }],
    ['Page Up', (s: StageController) => stepSelectedTone(s, 1), 'next tone'],
    ['Page Down', (s: StageController) => stepSelectedTone(s, -1), 'previous tone'],
  ] as const)('%s keeps the rhythm and stores it like the same edit', (_, key, edit) => {
    const byKey = threeBalls();
    const byTab = threeBalls();
    byKey.stage.select(byKey.stage.balls[0]!);
    byKey.audio.time += 1.7;
    byTab.audio.time += 1.7;
    const tone = byTab.stage.toneIndexOf(byTab.stage.balls[0]!);
    const change: BallChange =
      typeof edit === 'string' ? { note: tone + (edit === 'next tone' ? 1 : -1) } : edit;
    byTab.stage.editBall(0, change);

    expect(key(byKey.stage)).toBe(byKey.stage.balls[0]);
    const a = state(byKey.stage, byKey.stage.balls[0]!);
    expect(a).toEqual(state(byTab.stage, byTab.stage.balls[0]!));
    expect(a.start).toBeCloseTo(100 + 0.06, 9); // not restarted
    expect(a.sounding).toBe(true);
  });

  test('in musical mode Up goes to the next classic tempo', () => {
    const t = threeBalls(true);
    t.stage.select(t.stage.balls[0]!);
    stepSelectedTempo(t.stage, 1, false);
    expect(t.stage.balls[0]!.bpm).toBe(104);
    expect((storedScene(t.storage) as { bpm: number }[])[0]!.bpm).toBe(104);
  });

  test('a tone step makes an Auto ball take a fixed tone and its thread length', () => {
    const t = threeBalls();
    const ball = t.stage.balls[1]!;
    t.stage.select(ball);
    const tone = t.stage.toneIndexOf(ball);
    stepSelectedTone(t.stage, 1);
    const l = t.stage.layout;
    expect(ball.note).toBe(tone + 1);
    expect(ball.thread).toBeCloseTo(lengthFromToneIndex(tone + 1, l.minLength, l.maxLength), 6);
    expect(ball.sounding).toBe(false); // a silent ball stays silent
  });

  test('with none selected a key only selects the leftmost ball and changes nothing', () => {
    const t = threeBalls();
    const before = t.stage.sceneSnapshot();
    for (const key of [
      () => stepSelectedTempo(t.stage, 1, false),
      () => stepSelectedTone(t.stage, -1),
      () => removeSelected(t.stage).selected,
    ]) {
      t.stage.select(null);
      expect(key()).toBe(t.stage.balls[2]);
      expect(t.stage.selectedSeq).toBe(3);
    }
    expect(t.stage.sceneSnapshot()).toEqual(before);
  });

  test('at the ends of the scale nothing changes', () => {
    const t = threeBalls();
    const ball = t.stage.balls[0]!;
    t.stage.editBall(0, { bpm: 300, note: 25 });
    t.stage.select(ball);
    const start = ball.start;
    t.audio.time += 1;
    stepSelectedTempo(t.stage, 1, true);
    stepSelectedTone(t.stage, 1);
    expect([ball.bpm, ball.note, ball.start]).toEqual([300, 25, start]);
  });
});

describe('selecting and removing by key', () => {
  test('Left and Right walk the balls by position', () => {
    const t = threeBalls();
    const seen = [1, 1, 1, -1].map((step) => selectNeighbour(t.stage, step as 1 | -1)?.seq);
    expect(seen).toEqual([3, 1, 2, 1]);
  });

  test('Delete removes the selected ball, stores the scene and selects its right neighbour', () => {
    const t = threeBalls();
    t.stage.select(t.stage.balls[0]!); // x 640
    expect(removeSelected(t.stage)).toMatchObject({ removed: true, selected: { seq: 2 } });
    expect(t.stage.balls.map((b) => b.seq)).toEqual([2, 3]);
    expect((storedScene(t.storage) as unknown[]).length).toBe(2);
    // At the right end the left neighbour takes over; the last one leaves none.
    expect(removeSelected(t.stage).selected?.seq).toBe(3);
    expect(removeSelected(t.stage)).toMatchObject({ removed: true, selected: null });
    expect(removeSelected(t.stage)).toEqual({ removed: false, selected: null });
  });
});

describe('a ball added by key', () => {
  test('swings in the widest free space at the last tempo the user gave, selected and stored', () => {
    const t = threeBalls();
    t.stage.editBall(1, { bpm: 77 });
    const ball = addBallByKey(t.stage)!;
    expect(ball.pivot.x).toBe(820); // between 640 and 1000
    expect(ball.thread).toBeCloseTo(t.stage.layout.initialLength, 9);
    expect([ball.bpm, ball.sounding]).toEqual([77, true]);
    expect(t.stage.selectedSeq).toBe(ball.seq);
    expect((storedScene(t.storage) as { playing?: boolean }[])[3]).toMatchObject({
      bpm: 77,
      playing: true,
    });
  });

  test('joins the grid: its beat 0 is the next beat of the lead ball', () => {
    const t = makeStage(1280, 720);
    const lead = t.stage.createBall(300, 250);
    t.stage.balls.push(lead);
    lead.gesture.set_tempo(132);
    t.stage.syncBall(lead);
    t.stage.startBall(lead);
    t.stage.lastTempo = 132;
    t.audio.time += 1.3;
    const ball = addBallByKey(t.stage)!;
    const beat = 60 / 132;
    const k = Math.ceil((t.audio.time + 0.06 - lead.start) / beat);
    expect(ball.start).toBeCloseTo(lead.start + k * beat, 9);
    // Same tempo: every later beat of the two falls together.
    for (const n of [1, 5, 40]) {
      expect(ball.schedule!.beat_time(n)).toBeCloseTo(lead.schedule!.beat_time(k + n), 9);
    }
  });

  test('the last tempo is that of the last pull; before any, 60 BPM, snapped in musical mode', () => {
    const fresh = makeStage(1280, 720);
    expect(addBallByKey(fresh.stage)!.bpm).toBe(FIRST_KEY_TEMPO);

    const pulled = makeStage(1280, 720);
    pointerDown(pulled.stage, pulled.page, 1, { x: 400, y: 200 });
    pointerMove(pulled.stage, 1, { x: 560, y: 260 });
    endDrag(pulled.stage, pulled.page, 1);
    const tempo = pulled.stage.balls[0]!.bpm;
    expect(addBallByKey(pulled.stage)!.bpm).toBe(tempo);

    const musical = makeStage(1280, 720, { ...defaultSettings(), musical: true });
    musical.stage.lastTempo = 61.3;
    expect(addBallByKey(musical.stage)!.bpm).toBe(60);
  });

  test('a full stage takes no more', () => {
    const t = makeStage(1280, 720);
    for (let i = 0; i < 12; i++) expect(addBallByKey(t.stage)).not.toBeNull();
    expect(addBallByKey(t.stage)).toBeNull();
    expect(t.stage.balls).toHaveLength(12);
  });
});

describe('the selection and its ring', () => {
  test('the ball touched last is selected; a press on the stage hides the ring', () => {
    const t = threeBalls();
    t.stage.showFocus(true);
    const ball = t.stage.balls[2]!; // resting, hanging from x 300
    pointerDown(t.stage, t.page, 1, ball.anchor);
    endDrag(t.stage, t.page, 1);
    expect(t.stage.selectedSeq).toBe(3);
    expect(t.stage.focusShown).toBe(false);
    const focused = () => t.stage.frameTick(1000).map((r) => r.focused);
    expect(focused()).toEqual([false, false, false]);
    t.stage.showFocus(true);
    expect(focused()).toEqual([false, false, true]);
  });
});
