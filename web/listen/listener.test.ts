// The listener with a stand-in microphone and detector: what it tells of
// each strike, when the microphone is open, and what a failure leaves.
import { describe, expect, test } from 'vitest';
import type { Hit } from './hit';
import {
  CaptureError,
  Listener,
  type Capture,
  type Detector,
  type ListenFailure,
  type ListenState,
} from './listener';
import type { Strike } from './strike-match';

// A node that records what was connected to it.
const fakeNode = () => {
  const node = { connected: [] as unknown[], connect: (to: unknown) => node.connected.push(to) };
  return node;
};

function rig(opening: () => Promise<void> = () => Promise.resolve()) {
  const made = {
    captures: 0,
    closedCaptures: 0,
    closedDetectors: 0,
    strike: null as ((s: Strike) => void) | null,
    lose: null as ((why: 'removed' | 'stalled') => void) | null,
  };
  let fail: ListenFailure | null = null;
  const listener = new Listener({
    async openCapture(): Promise<Capture> {
      await opening();
      if (fail) throw new CaptureError(fail);
      made.captures++;
      return {
        source: fakeNode() as unknown as AudioNode,
        onLost: (handler) => (made.lose = handler),
        close: () => made.closedCaptures++,
      };
    },
    async openDetector(onStrike): Promise<Detector> {
      made.strike = onStrike;
      return { node: fakeNode() as unknown as AudioNode, close: () => made.closedDetectors++ };
    },
  });
  const hits: Hit[] = [];
  const unmatched: number[] = [];
  const states: ListenState['kind'][] = [];
  listener.events.on('hit', (h) => hits.push(h));
  listener.events.on('unmatched', ({ time }) => unmatched.push(time));
  listener.changes.on('state', (s) => states.push(s.kind));
  return {
    listener,
    made,
    hits,
    unmatched,
    states,
    failWith: (why: ListenFailure | null) => (fail = why),
  };
}

// A ball at 120 BPM from t = 1 s, its third beat in a silent bar.
const beatsOf = (ball: number) =>
  [0, 1, 2, 3].map((n) => ({ time: 1 + n * 0.5, ball, sounding: n !== 2 }));

describe('strikes, judged against the beats handed out', () => {
  test('each strike is a hit on its nearest beat, late or early by strike − beat − round trip; far ones are unmatched', async () => {
    const { listener, made, hits, unmatched } = rig();
    listener.setHearing({ roundTrip: 0.04, clickLevel: null });
    await listener.start();
    beatsOf(3).forEach((b) => listener.count(b));
    const strike = made.strike!;
    strike({ time: 1.5 + 0.04 + 0.012, level: 0.5 }); // 12 ms late
    strike({ time: 2.0 + 0.04 - 0.008, level: 0.5 }); // 8 ms early, in the silent bar
    strike({ time: 2.5 + 0.04 + 0.3, level: 0.5 }); // past the last beat by more than half an interval
    expect(hits.map((h) => ({ ...h, deviation: Math.round(h.deviation * 1e6) / 1e3 }))).toEqual([
      { time: 1.552, ball: 3, deviation: 12, silent: false },
      { time: 2.032, ball: 3, deviation: -8, silent: true },
    ]);
    expect(unmatched).toEqual([2.84]);
  });

  test('the metronome’s own click heard back, as loud as calibrated, is neither a hit nor unmatched', async () => {
    const { listener, made, hits, unmatched } = rig();
    listener.setHearing({ roundTrip: 0.04, clickLevel: 0.05 });
    await listener.start();
    beatsOf(1).forEach((b) => listener.count(b));
    made.strike!({ time: 1.5 + 0.04 + 0.001, level: 0.06 });
    expect(hits).toEqual([]);
    expect(unmatched).toEqual([]);
    // A clap on the same moment, far louder, is the player's.
    made.strike!({ time: 1.5 + 0.04 + 0.001, level: 0.6 });
    expect(hits.length).toBe(1);
  });

  test('clicks arriving later than calibrated move the round trip the player is judged with, until a new calibration', async () => {
    const { listener, made, hits } = rig();
    listener.setHearing({ roundTrip: 0.04, clickLevel: 0.05 });
    await listener.start();
    beatsOf(1).forEach((b) => listener.count(b));
    // The clicks of beats 0 and 1 come back 8 ms late; the clap in the
    // silent bar, through the same microphone, as well.
    made.strike!({ time: 1 + 0.048, level: 0.05 });
    made.strike!({ time: 1.5 + 0.048, level: 0.05 });
    made.strike!({ time: 2 + 0.048 + 0.01, level: 0.5 });
    listener.setHearing({ roundTrip: 0.04, clickLevel: 0.05 });
    made.strike!({ time: 2.5 + 0.048, level: 0.5 });
    expect(hits.map((h) => Math.round(h.deviation * 1e4) / 10)).toEqual([10, 8]);
  });

  test('beats counted while closed, and a stopped ball’s beats, are not matched', async () => {
    const { listener, made, hits, unmatched } = rig();
    beatsOf(1).forEach((b) => listener.count(b));
    await listener.start();
    made.strike!({ time: 1.5, level: 0.5 });
    beatsOf(2).forEach((b) => listener.count(b));
    listener.forgetBall(2);
    made.strike!({ time: 2.5, level: 0.5 });
    expect(hits).toEqual([]);
    expect(unmatched).toEqual([1.5, 2.5]);
  });
});

describe('the microphone', () => {
  test('is open from start to stop, and what was opened is closed', async () => {
    const { listener, made, states } = rig();
    await listener.start();
    expect(listener.state.kind).toBe('open');
    listener.stop();
    expect(states).toEqual(['opening', 'open', 'off']);
    expect(made).toMatchObject({ captures: 1, closedCaptures: 1, closedDetectors: 1 });
  });

  test('stopped while still opening, it is closed as soon as it opens, and never told open', async () => {
    let release!: () => void;
    const { listener, made, states } = rig(() => new Promise((r) => (release = r)));
    const started = listener.start();
    listener.stop();
    release();
    await started;
    expect(states).toEqual(['opening', 'off']);
    expect(made.closedCaptures).toBe(made.captures);
  });

  test.each([['no-microphone'], ['refused'], ['failed']] as [ListenFailure][])(
    'an opening that fails (%s) says why',
    async (why) => {
      const { listener, failWith } = rig();
      failWith(why);
      await listener.start();
      expect(listener.state).toEqual({ kind: 'failed', why });
    },
  );

  test.each([['removed'], ['stalled']] as ['removed' | 'stalled'][])(
    'lost mid-session (%s), it is closed, says why, and hears no more strikes',
    async (why) => {
      const { listener, made, hits, unmatched } = rig();
      await listener.start();
      beatsOf(1).forEach((b) => listener.count(b));
      const strike = made.strike!;
      made.lose!(why);
      expect(listener.state).toEqual({ kind: 'failed', why });
      expect(made).toMatchObject({ closedCaptures: 1, closedDetectors: 1 });
      strike({ time: 1.5, level: 0.5 });
      expect([...hits, ...unmatched]).toEqual([]);
    },
  );
});
