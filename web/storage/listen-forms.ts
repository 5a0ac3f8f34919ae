// What the stored listening setting may hold: whether the player is heard,
// and the round trip last measured (ms from a click on the audio clock to
// its return in the microphone), none until a calibration has run.
import { isFiniteNumber, isRecord } from './values';

export interface ListenSettings {
  on: boolean;
  roundTripMs: number | null;
  // What the web engine held beyond the host's figures at the last
  // calibration that heard its clicks; added to them with headphones.
  engineMs: number | null;
}

/** No sound server holds a click this long: a stored figure beyond it is not believed. */
export const MAX_ROUND_TRIP_MS = 1000;

export const LISTEN_DEFAULTS: Readonly<ListenSettings> = Object.freeze({
  on: false,
  roundTripMs: null,
  engineMs: null,
});

/** The setting from any parsed JSON value; a bad field is off, or no figure. */
export function sanitizeListen(value: unknown): ListenSettings {
  if (!isRecord(value)) return { ...LISTEN_DEFAULTS };
  const figure = (ms: unknown): number | null =>
    isFiniteNumber(ms) && ms >= 0 && ms <= MAX_ROUND_TRIP_MS ? ms : null;
  return {
    on: value.on === true,
    roundTripMs: figure(value.roundTripMs),
    engineMs: figure(value.engineMs),
  };
}

/**
 * Whose beats the player's strikes are matched to: every sounding ball's,
 * the lead ball's, or one ball's by its number (from 1, as in the ball
 * info and the Scene tab).
 */
export type MatchChoice = 'every' | 'lead' | number;

/** The most balls a stage holds, and so the highest number chosen. */
export const MATCH_BALL_MAX = 12;

export const MATCH_DEFAULT: MatchChoice = 'every';

/** A stored choice: "every", "lead" or a ball's number; anything else is every ball. */
export function parseMatchChoice(text: string | null): MatchChoice {
  if (text === 'every' || text === 'lead') return text;
  const number = /^[1-9][0-9]?$/.test(text ?? '') ? Number(text) : NaN;
  return number >= 1 && number <= MATCH_BALL_MAX ? number : MATCH_DEFAULT;
}
