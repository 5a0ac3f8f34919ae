// What the Log view draws, worked out from the practice log: minutes per
// day over the last eight weeks, the top tempo the trainer reached per
// scheme from day to day, and the timing of each session that listened.
// Days are the user's own (local) calendar days, a session counted on the
// day it began.
import type { LogSession } from '../storage';

/** The bar chart's days: eight weeks, today last. */
export const CHART_DAYS = 56;
/** The timing chart shows at most this many sessions, the newest. */
export const TIMING_SESSIONS = 60;

/** A local calendar day as YYYY-MM-DD. */
export function dayOf(date: Date): string {
  const y = date.getFullYear();
  const m = String(date.getMonth() + 1).padStart(2, '0');
  const d = String(date.getDate()).padStart(2, '0');
  return `${y}-${m}-${d}`;
}

export interface DayMinutes {
  day: string;
  minutes: number;
}

/** Minutes practised on each of the CHART_DAYS days up to `today`, oldest first. */
export function minutesPerDay(sessions: readonly LogSession[], today: Date): DayMinutes[] {
  const days: DayMinutes[] = [];
  const index = new Map<string, DayMinutes>();
  for (let i = CHART_DAYS - 1; i >= 0; i--) {
    // Noon steps over a day whatever a clock change does to its length.
    const date = new Date(today.getFullYear(), today.getMonth(), today.getDate() - i, 12);
    const entry = { day: dayOf(date), minutes: 0 };
    days.push(entry);
    index.set(entry.day, entry);
  }
  for (const s of sessions) {
    const entry = index.get(dayOf(new Date(s.start)));
    if (entry) entry.minutes += s.seconds / 60;
  }
  return days;
}

export interface TempoLine {
  /** The scheme's name; null for sessions with no scheme open. */
  scheme: string | null;
  /** Its highest tempo on each day it reached one, oldest first. */
  points: { day: string; bpm: number }[];
}

/** Per scheme, the top tempo of each day; schemes by their first day. */
export function topTempoByScheme(sessions: readonly LogSession[]): TempoLine[] {
  const lines = new Map<string | null, Map<string, number>>();
  const ordered = [...sessions].sort((a, b) => Date.parse(a.start) - Date.parse(b.start));
  for (const s of ordered) {
    if (s.topBpm === null) continue;
    let days = lines.get(s.scheme);
    if (!days) lines.set(s.scheme, (days = new Map()));
    const day = dayOf(new Date(s.start));
    days.set(day, Math.max(days.get(day) ?? 0, s.topBpm));
  }
  return [...lines].map(([scheme, days]) => ({
    scheme,
    points: [...days].map(([day, bpm]) => ({ day, bpm })),
  }));
}

export interface SessionTiming {
  start: string;
  meanMs: number;
  spreadMs: number;
}

/** The newest TIMING_SESSIONS sessions that listened, oldest first. */
export function timingBySession(sessions: readonly LogSession[]): SessionTiming[] {
  const out: SessionTiming[] = [];
  for (const s of sessions) {
    if (s.meanMs === null) continue;
    out.push({ start: s.start, meanMs: s.meanMs, spreadMs: s.spreadMs ?? 0 });
  }
  return out.slice(-TIMING_SESSIONS);
}

/** Days between two YYYY-MM-DD days, counted by the calendar. */
export function daysBetween(from: string, to: string): number {
  const utc = (day: string): number => {
    const [y, m, d] = day.split('-').map(Number) as [number, number, number];
    return Date.UTC(y, m - 1, d);
  };
  return Math.round((utc(to) - utc(from)) / 86_400_000);
}
