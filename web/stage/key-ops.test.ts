import { beforeAll, describe, expect, test } from 'vitest';
import type { Ball } from '../scene/ball';
import {
  addBallByKey,
  FIRST_KEY_TEMPO,
  removeSelected,
  selectNeighbour,
  stepSelectedTempo,
  stepSelectedTone,
  tapTempo,
} from './key-ops';
import { lengthFromToneIndex } from './scales';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  storedScene,
} from '../../tests/support/stage-fixture';
import type { BallChange } from '../scene/ball';
import type { Stage } from './stage';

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
    const ball = t.stage.scene.create(x, 250);
    t.stage.scene.add(ball);
    t.stage.scene.edit(ball, { bpm: bpm });
  }
  t.stage.playback.start(t.stage.scene.balls[0]!);
  return t;
}

// What an edit and the store leave of a ball: comparable across stages.
function state(stage: Stage, ball: Ball) {
  return {
    bpm: ball.music.bpm,
    note: ball.music.note,
    thread: ball.music.thread,
    homeAngle: ball.music.homeAngle,
    sounding: ball.play.sounding,
    start: ball.play.start,
    beat: ball.play.schedule?.beat_duration,
    stored: stage.scene.snapshot()[stage.scene.balls.indexOf(ball)],
  };
}

describe('a key changes the selected ball as the Scene tab does', () => {
  test.each([
    // From a stored fraction a key goes to whole tempos.
    ['Up', (s: Stage) => stepSelectedTempo(s, 1, false), { bpm: 101 }],
    ['Shift+Down', (s: Stage) => stepSelectedTempo(s, -1, true), { bpm: 91 }],
    ['Page Up', (s: Stage) => stepSelectedTone(s, 1), 'next tone'],
    ['Page Down', (s: Stage) => stepSelectedTone(s, -1), 'previous tone'],
  ] as const)('%s keeps the rhythm and stores it like the same edit', (_, key, edit) => {
    const byKey = threeBalls();
    const byTab = threeBalls();
    byKey.stage.scene.select(byKey.stage.scene.balls[0]!);
    byKey.audio.time += 1.7;
    byTab.audio.time += 1.7;
    const tone = byTab.stage.scene.toneIndexOf(byTab.stage.scene.balls[0]!);
    const change: BallChange =
      typeof edit === 'string' ? { note: tone + (edit === 'next tone' ? 1 : -1) } : edit;
    byTab.stage.scene.edit(byTab.stage.scene.balls[0]!, change);

    expect(key(byKey.stage)).toBe(byKey.stage.scene.balls[0]);
    const a = state(byKey.stage, byKey.stage.scene.balls[0]!);
    expect(a).toEqual(state(byTab.stage, byTab.stage.scene.balls[0]!));
    expect(a.start).toBeCloseTo(100 + 0.06, 9); // not restarted
    expect(a.sounding).toBe(true);
  });

  test('in musical mode Up goes to the next classic tempo', () => {
    const t = threeBalls(true);
    t.stage.scene.select(t.stage.scene.balls[0]!);
    stepSelectedTempo(t.stage, 1, false);
    expect(t.stage.scene.balls[0]!.music.bpm).toBe(104);
    expect((storedScene(t.storage) as { bpm: number }[])[0]!.bpm).toBe(104);
  });

  test('a tone step makes an Auto ball take a fixed tone and its thread length', () => {
    const t = threeBalls();
    const ball = t.stage.scene.balls[1]!;
    t.stage.scene.select(ball);
    const tone = t.stage.scene.toneIndexOf(ball);
    stepSelectedTone(t.stage, 1);
    const l = t.stage.scene.layout;
    expect(ball.music.note).toBe(tone + 1);
    expect(ball.music.thread).toBeCloseTo(
      lengthFromToneIndex(tone + 1, l.minLength, l.maxLength),
      6,
    );
    expect(ball.play.sounding).toBe(false); // a silent ball stays silent
  });

  // No key is lost: after Escape cleared the selection, or a set was opened,
  // the first key already acts.
  test.each([
    ['Up', (s: Stage) => stepSelectedTempo(s, 1, false), (b: Ball) => b.music.bpm === 101],
    ['Shift+Down', (s: Stage) => stepSelectedTempo(s, -1, true), (b: Ball) => b.music.bpm === 91],
    ['Page Down', (s: Stage) => stepSelectedTone(s, -1), (b: Ball) => b.music.note !== null],
  ] as const)(
    'with none selected, %s acts on the lead ball at once and selects it',
    (_, key, changed) => {
      const t = threeBalls();
      const lead = t.stage.scene.balls[0]!; // the one swinging
      t.stage.scene.select(null);
      expect(key(t.stage)).toBe(lead);
      expect(t.stage.scene.selectedSeq).toBe(lead.seq);
      expect(changed(lead)).toBe(true);
    },
  );

  test('with none selected and none sounding, a key acts on the leftmost ball', () => {
    const t = threeBalls();
    t.stage.playback.stop(t.stage.scene.balls[0]!);
    t.stage.scene.select(null);
    const removal = removeSelected(t.stage);
    expect(removal.removed).toBe(true);
    expect(t.stage.scene.balls.map((b) => b.seq)).toEqual([1, 2]);
  });

  test.each([
    ['Up', 1, false],
    ['Down', -1, false],
    ['Shift+Up', 1, true],
  ] as const)(
    "%s on a resting ball starts it swinging at the tempo shown, on the lead ball's grid",
    (_, step, big) => {
      const t = threeBalls();
      const resting = t.stage.scene.balls[1]!; // 80 BPM, at rest
      t.stage.scene.select(resting);
      t.audio.time += 1.3;
      stepSelectedTempo(t.stage, step, big);
      const expected = 80 + step * (big ? 10 : 1);
      expect(resting.music.bpm).toBe(expected);
      expect(resting.play.sounding).toBe(true);
      // It joins the lead's grid: its beat 0 is a beat of the lead.
      const lead = t.stage.scene.balls[0]!;
      const k = Math.round((resting.play.start - lead.play.start) / (60 / 100.4));
      expect(resting.play.start).toBeCloseTo(lead.play.schedule!.beat_time(k), 9);
      expect(resting.play.schedule!.beat_duration).toBeCloseTo(60 / expected, 12);
      expect((storedScene(t.storage) as { playing?: boolean }[])[1]!.playing).toBe(true);
    },
  );

  test('a ball that never had a tempo starts at the tempo a new ball gets, not at 2 BPM', () => {
    const t = makeStage(1280, 720);
    const ball = t.stage.scene.create(640, 250);
    t.stage.scene.add(ball);
    t.stage.scene.select(ball);
    stepSelectedTempo(t.stage, 1, false);
    expect([ball.music.bpm, ball.play.sounding]).toEqual([FIRST_KEY_TEMPO, true]);
    // Swinging, it is never left hanging tilted in silence.
    t.audio.time += 0.5;
    const p = t.stage.frames.position(ball, t.audio.time);
    expect(Math.abs(p.x - ball.music.anchor.x)).toBeGreaterThan(1);
  });

  test('at the ends of the scale nothing changes', () => {
    const t = threeBalls();
    const ball = t.stage.scene.balls[0]!;
    t.stage.scene.edit(t.stage.scene.balls[0]!, { bpm: 300, note: 25 });
    t.stage.scene.select(ball);
    const start = ball.play.start;
    t.audio.time += 1;
    stepSelectedTempo(t.stage, 1, true);
    stepSelectedTone(t.stage, 1);
    expect([ball.music.bpm, ball.music.note, ball.play.start]).toEqual([300, 25, start]);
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
    t.stage.scene.select(t.stage.scene.balls[0]!); // x 640
    expect(removeSelected(t.stage)).toMatchObject({ removed: true, selected: { seq: 2 } });
    expect(t.stage.scene.balls.map((b) => b.seq)).toEqual([2, 3]);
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
    t.stage.scene.edit(t.stage.scene.balls[1]!, { bpm: 77 });
    const ball = addBallByKey(t.stage)!;
    expect(ball.music.pivot.x).toBe(820); // between 640 and 1000
    expect(ball.music.thread).toBeCloseTo(t.stage.scene.layout.initialLength, 9);
    expect([ball.music.bpm, ball.play.sounding]).toEqual([77, true]);
    expect(t.stage.scene.selectedSeq).toBe(ball.seq);
    expect((storedScene(t.storage) as { playing?: boolean }[])[3]).toMatchObject({
      bpm: 77,
      playing: true,
    });
  });

  test('joins the grid: its beat 0 is the next beat of the lead ball', () => {
    const t = makeStage(1280, 720);
    const lead = t.stage.scene.create(300, 250);
    t.stage.scene.add(lead);
    t.stage.scene.edit(lead, { bpm: 132 });
    t.stage.playback.start(lead);
    t.stage.scene.lastTempo = 132;
    t.audio.time += 1.3;
    const ball = addBallByKey(t.stage)!;
    const beat = 60 / 132;
    const k = Math.ceil((t.audio.time + 0.06 - lead.play.start) / beat);
    expect(ball.play.start).toBeCloseTo(lead.play.start + k * beat, 9);
    // Same tempo: every later beat of the two falls together.
    for (const n of [1, 5, 40]) {
      expect(ball.play.schedule!.beat_time(n)).toBeCloseTo(lead.play.schedule!.beat_time(k + n), 9);
    }
  });

  test('the last tempo is that of the last pull; before any, 60 BPM, snapped in musical mode', () => {
    const fresh = makeStage(1280, 720);
    expect(addBallByKey(fresh.stage)!.music.bpm).toBe(FIRST_KEY_TEMPO);

    const pulled = makeStage(1280, 720);
    pulled.pointer.down(1, { x: 400, y: 200 });
    pulled.pointer.move(1, { x: 560, y: 260 });
    pulled.pointer.up(1);
    const tempo = pulled.stage.scene.balls[0]!.music.bpm;
    expect(addBallByKey(pulled.stage)!.music.bpm).toBe(tempo);

    const musical = makeStage(1280, 720, { ...defaultSettings(), musical: true });
    musical.stage.scene.lastTempo = 61.3;
    expect(addBallByKey(musical.stage)!.music.bpm).toBe(60);
  });

  test('a full stage takes no more', () => {
    const t = makeStage(1280, 720);
    for (let i = 0; i < 12; i++) expect(addBallByKey(t.stage)).not.toBeNull();
    expect(addBallByKey(t.stage)).toBeNull();
    expect(t.stage.scene.balls).toHaveLength(12);
  });
});

describe('tap tempo', () => {
  test('sets the lead ball to the tapped tempo and scales every other sounding ball by its factor', () => {
    const t = makeStage(1280, 720);
    const balls = [90, 120, 150].map((bpm, i) => {
      const ball = t.stage.scene.create(300 + 300 * i, 250);
      t.stage.scene.add(ball);
      t.stage.scene.edit(ball, { bpm });
      t.stage.playback.start(ball);
      return ball;
    });
    const resting = t.stage.scene.create(1200, 250);
    t.stage.scene.add(resting);
    t.stage.scene.edit(resting, { bpm: 70 });
    // Eight taps 0.6 s apart are 100 BPM; the lead is the one started first.
    expect(tapTempo(t.stage, 100)).toBe(100);
    expect(balls.map((b) => b.music.bpm)).toEqual(
      [100, (120 * 100) / 90, (150 * 100) / 90].map((bpm) => expect.closeTo(bpm, 9)),
    );
    expect(resting.music.bpm).toBe(70);
    // Each within 1..300, and played at once.
    t.stage.scene.select(balls[2]!);
    tapTempo(t.stage, 290);
    expect(balls.map((b) => Math.round(b.music.bpm))).toEqual([174, 232, 290]);
    tapTempo(t.stage, 1);
    expect(balls[0]!.music.bpm).toBe(1);
    expect(balls[2]!.play.schedule!.beat_duration).toBeCloseTo(60, 9);
  });
});

describe('the selection and its ring', () => {
  test('the ball touched last is selected; a press on the stage hides the ring', () => {
    const t = threeBalls();
    t.stage.frames.showFocus(true);
    const ball = t.stage.scene.balls[2]!; // resting, hanging from x 300
    t.pointer.down(1, ball.music.anchor);
    t.pointer.up(1);
    expect(t.stage.scene.selectedSeq).toBe(3);
    expect(t.stage.frames.focusShown).toBe(false);
    const focused = () => t.stage.frames.tick(1000).map((r) => r.focused);
    expect(focused()).toEqual([false, false, false]);
    t.stage.frames.showFocus(true);
    expect(focused()).toEqual([false, false, true]);
  });
});
