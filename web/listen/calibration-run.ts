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
import { calibrate, MAX_ROUND_TRIP } from './calibration';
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

export type CalibrationResult =
  { kind: 'measured'; roundTrip: number; clickLevel: number } | { kind: 'host'; roundTrip: number };

/** Plays the clicks, hearing through `listen` (which gives the strikes heard so far). */
export async function runCalibration(
  parts: CalibrationParts,
  listen: () => readonly Strike[],
): Promise<CalibrationResult> {
  const sent: number[] = [];
  await parts.wake();
  await parts.settle();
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
  const found = calibrate(sent, listen());
  if (found) return { kind: 'measured', roundTrip: found.roundTrip, clickLevel: found.clickLevel };
  return { kind: 'host', roundTrip: parts.hostRoundTrip() };
}
