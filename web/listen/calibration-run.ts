// Measuring the round trip: a few clicks played at known times on the
// audio clock, and the strikes the microphone heard meanwhile handed to
// `calibrate`. The clicks are sharp bursts of noise, whose fronts the
// detector places within a millisecond. With headphones nothing comes
// back, and the host's output + input latency stand in, said as such.
//
// The first click waits until the sound device runs steadily: a device
// just woken holds its clock nearly still and then drops what it had
// buffered to catch up (seen under PulseAudio: the first two clicks sent
// 55 ms apart on the audio clock for 310 ms of waiting, and neither heard).
import { calibrate, MAX_ROUND_TRIP, MIN_HEARD_SHARE } from './calibration';
import type { Strike } from './strike-match';

/**
 * Between one click and the next (s): longer than a click rings in a room,
 * shorter than patience, and uneven, so that a scene playing meanwhile at
 * any steady tempo cannot put its own clicks one same lag after every one
 * of them (an even gap of 0.3 s would be matched by 200 BPM). Eight clicks:
 * enough that a few lost (a cough, a beat of the scene) leave a majority;
 * after the last, no gap.
 */
export const CLICK_GAPS: readonly number[] = [0.31, 0.43, 0.29, 0.37, 0.47, 0.33, 0.41, 0];
/** How far ahead of the audio clock a click is put, so that none is late. */
export const CLICK_LEAD = 0.1;

export interface CalibrationParts {
  /** The audio clock (s). */
  now(): number;
  /** Keeps the sound device running (it sleeps when nothing sounds). */
  wake(): Promise<void>;
  /** Settles once the woken device's sound runs steadily (or it gave up waiting). */
  settle(): Promise<void>;
  /** Plays one click at `time` on the audio clock. */
  click(time: number): void;
  wait(ms: number): Promise<void>;
  /** The host's output + input latency (s), for when nothing comes back. */
  hostRoundTrip(): number;
}

/**
 * `engineHold` (s): how much longer than the host's output + input latency
 * the round trip came back, which the web engine holds of the sound and of
 * the microphone and no sound server reports (measured here at 30 to 65
 * ms, most of it on the way in). A round with nothing heard (headphones)
 * adds the one found the last time clicks came back, if any: the engine is
 * the same whatever the device, and the host's figures follow the device.
 */
export type CalibrationResult =
  | { kind: 'measured'; roundTrip: number; clickLevel: number; engineHold: number }
  | { kind: 'host'; roundTrip: number; engineHold: number | null };

/**
 * Rounds of clicks played at most. Just after the sound device wakes the
 * way back may still be filling: seen under PulseAudio, eight clicks came
 * back 129 to 149 ms late, later by the click, and no lag held for more
 * than three of them. Clicks that come back at a lag that will not hold
 * are played again; with headphones nothing comes back and one round is
 * enough to know.
 */
export const MAX_ROUNDS = 3;

/**
 * Plays the clicks, hearing through `listen` (which gives the strikes heard
 * so far); `engineHold` is the one a calibration found before (s), or null.
 */
export async function runCalibration(
  parts: CalibrationParts,
  listen: () => readonly Strike[],
  engineHold: number | null = null,
): Promise<CalibrationResult> {
  await parts.wake();
  await parts.settle();
  for (let round = 0; round < MAX_ROUNDS; round++) {
    const from = listen().length;
    const sent = await playClicks(parts);
    const heard = listen().slice(from);
    const found = calibrate(sent, heard);
    if (found) {
      const { roundTrip, clickLevel } = found;
      const hold = Math.max(0, roundTrip - parts.hostRoundTrip());
      return { kind: 'measured', roundTrip, clickLevel, engineHold: hold };
    }
    if (heard.length < MIN_HEARD_SHARE * sent.length) break;
  }
  return { kind: 'host', roundTrip: hostRoundTrip(parts, engineHold), engineHold };
}

/** The round trip to judge with while nothing was heard back: the host's figures and the engine's hold, if known. */
export function hostRoundTrip(
  parts: Pick<CalibrationParts, 'hostRoundTrip'>,
  engineHold: number | null,
): number {
  return parts.hostRoundTrip() + (engineHold ?? 0);
}

// One round: the clicks at their gaps, then the last one's return awaited.
async function playClicks(parts: CalibrationParts): Promise<number[]> {
  const sent: number[] = [];
  for (const gap of CLICK_GAPS) {
    await parts.wake();
    const time = parts.now() + CLICK_LEAD;
    parts.click(time);
    sent.push(time);
    if (gap > 0) await parts.wait(gap * 1000);
  }
  // The last click's return, and a block or two for the detector.
  await parts.wake();
  await parts.wait((CLICK_LEAD + MAX_ROUND_TRIP + 0.1) * 1000);
  return sent;
}
