// The practice log: one record per session of sound (from the first beat
// to pause or close), oldest first, with how the player kept time where
// listening was on. Only timings are kept, never any sound.
import { clamp, isFiniteNumber, isRecord, wholeAtLeastZero } from './values';

/** The log keeps this many sessions, the newest. */
export const LOG_CAP = 1000;

export interface LogSession {
  /** When the sound began, as an ISO 8601 time (UTC). */
  start: string;
  /** How long it sounded, in seconds. */
  seconds: number;
  /** The saved scheme that was open, or null. */
  scheme: string | null;
  /** Strikes of the player's matched to a beat. */
  hits: number;
  /** Their mean deviation (ms, negative early), null with no strikes. */
  meanMs: number | null;
  /** Their standard deviation (ms), null with no strikes. */
  spreadMs: number | null;
  /** The mean deviation of the strikes on silent beats, null with none. */
  silentMeanMs: number | null;
  /** The routine that was running, or null. */
  routine: string | null;
  /** The highest tempo the trainer took the lead to, or null. */
  topBpm: number | null;
}

const orNull = <T>(value: unknown, is: (v: unknown) => v is T): T | null =>
  is(value) ? value : null;
const isString = (v: unknown): v is string => typeof v === 'string';

/**
 * A session of one parsed JSON element, or null without a readable start
 * or a length. A field of the wrong type reads as none (0 strikes).
 */
export function sanitizeLogSession(value: unknown): LogSession | null {
  if (!isRecord(value)) return null;
  const { start, seconds } = value;
  if (typeof start !== 'string' || Number.isNaN(Date.parse(start))) return null;
  if (!isFiniteNumber(seconds) || seconds < 0) return null;
  const top = orNull(value.topBpm, isFiniteNumber);
  return {
    start,
    seconds,
    scheme: orNull(value.scheme, isString),
    hits: isFiniteNumber(value.hits) ? wholeAtLeastZero(value.hits) : 0,
    meanMs: orNull(value.meanMs, isFiniteNumber),
    spreadMs: orNull(value.spreadMs, isFiniteNumber),
    silentMeanMs: orNull(value.silentMeanMs, isFiniteNumber),
    routine: orNull(value.routine, isString),
    topBpm: top === null ? null : clamp(top, 1, 300),
  };
}

/** The readable sessions of a parsed JSON value, the newest LOG_CAP of them. */
export function sanitizeLog(value: unknown): LogSession[] {
  if (!Array.isArray(value)) return [];
  const sessions: LogSession[] = [];
  for (const element of value) {
    const session = sanitizeLogSession(element);
    if (session) sessions.push(session);
  }
  return sessions.slice(-LOG_CAP);
}

/** The log as stored: its fields in their order, the newest LOG_CAP. */
export function storedLog(sessions: readonly LogSession[]): LogSession[] {
  return sessions.slice(-LOG_CAP).map((s) => ({
    start: s.start,
    seconds: s.seconds,
    scheme: s.scheme,
    hits: s.hits,
    meanMs: s.meanMs,
    spreadMs: s.spreadMs,
    silentMeanMs: s.silentMeanMs,
    routine: s.routine,
    topBpm: s.topBpm,
  }));
}
