// What the stored listening setting may hold: whether the player is heard,
// and the round trip last measured (ms from a click on the audio clock to
// its return in the microphone), none until a calibration has run.
import { isFiniteNumber, isRecord } from './values';

export interface ListenSettings {
  on: boolean;
  roundTripMs: number | null;
}

/** No sound server holds a click this long: a stored figure beyond it is not believed. */
export const MAX_ROUND_TRIP_MS = 1000;

export const LISTEN_DEFAULTS: Readonly<ListenSettings> = Object.freeze({
  on: false,
  roundTripMs: null,
});

/** The setting from any parsed JSON value; a bad field is off, or no figure. */
export function sanitizeListen(value: unknown): ListenSettings {
  if (!isRecord(value)) return { ...LISTEN_DEFAULTS };
  const ms = value.roundTripMs;
  return {
    on: value.on === true,
    roundTripMs: isFiniteNumber(ms) && ms >= 0 && ms <= MAX_ROUND_TRIP_MS ? ms : null,
  };
}
