// Page-side: a player clapping along with a scene that leaks into the
// microphone, rendered offline and heard as the app hears it live (the
// onset worklet, the calibration from the scene's own clicks, the strike
// matching). The scene is wood at 120 BPM and a marimba at 80 (3:2, the
// marimba ringing on), with real voices and recordings, heard a round
// trip late at `leak` under steady noise; the player claps on the first
// ball's beats at the offsets given, over and over (null: no clap).
// Shared by the listening test and its benchmark, loaded as
// window.mods.claps.
import * as A from './audio-page';
import * as L from './listen-page';

export interface ClapRoom {
  /** The scene at the microphone (0.1 is -20 dB; 0: headphones, nothing leaks). */
  leak: number;
  /** The room's steady noise, its peak. */
  noise: number;
  /** The player's peak. */
  clap: number;
  /** Seconds from a beat on the audio clock to its click in the microphone. */
  roundTrip: number;
  offsets: readonly (number | null)[];
}

export interface Clapped {
  /** What the calibration learnt from the scene's clicks; null with no leak. */
  calibration: { roundTrip: number; clickLevel: number; heard: number } | null;
  /** Each clap put in: the beat it was meant for (first ball) and its offset. */
  claps: { time: number; offset: number }[];
  /** Every strike found, as judged. */
  verdicts: {
    time: number;
    kind: string;
    deviation: number | null;
    ball: number | null;
    beat: number | null;
  }[];
}

const SECONDS = 12;
const START = 0.5;
const BALLS = [
  { bpm: 120, material: 0, fundamental: 440 },
  { bpm: 80, material: 8, fundamental: 261.63 },
];

export async function clapAlong(room: ClapRoom): Promise<Clapped> {
  await A.loadCore();
  const { ctx, engine } = await A.engineWithRecordings(SECONDS);
  const clocks = BALLS.map((b) => {
    const clock = A.schedule(b.bpm, START, 4);
    engine.register(clock, { material: b.material, fundamental: b.fundamental, intervals: [0] });
    return clock;
  });
  engine.tick();
  const scene = await A.renderStepped(ctx, () => engine.tick());
  clocks.forEach((clock) => clock.free());
  const beats = BALLS.flatMap((b, ball) =>
    Array.from({ length: Math.ceil(((SECONDS - START) * b.bpm) / 60) }, (_, n) => ({
      time: START + (n * 60) / b.bpm,
      ball,
      sounding: true,
    })),
  );
  const microphone = (): Float32Array => {
    const mic = L.silence(SECONDS);
    if (room.leak > 0) L.addDelayed(mic, scene, room.roundTrip, room.leak);
    L.addNoise(mic, room.noise, 5);
    return mic;
  };
  // The calibration hears the scene's own clicks come back.
  const calibration =
    room.leak > 0
      ? L.calibrate(
          beats.map((b) => b.time),
          await L.detect(microphone()),
        )
      : null;
  const mic = microphone();
  const claps: Clapped['claps'] = [];
  beats
    .filter((b) => b.ball === 0)
    .forEach((b, n) => {
      const offset = room.offsets[n % room.offsets.length];
      if (offset === null || offset === undefined || b.time > SECONDS - 0.5) return;
      L.addClap(mic, b.time + room.roundTrip + offset, room.clap, 100 + n);
      claps.push({ time: b.time, offset });
    });
  const hearing = calibration ?? { roundTrip: room.roundTrip, clickLevel: null };
  const span = L.matchWindow(BALLS.map((b) => 60 / b.bpm));
  const verdicts = (await L.detect(mic)).map((s) => {
    const v = L.judgeStrike(s, beats, span, hearing);
    return {
      time: s.time,
      kind: v.kind,
      deviation: v.kind === 'hit' ? v.deviation : null,
      ball: v.kind === 'unmatched' ? null : v.beat.ball,
      beat: v.kind === 'unmatched' ? null : v.beat.time,
    };
  });
  return { calibration, claps, verdicts };
}
