// The Log tab: the practice log drawn as three small charts (minutes per
// day, top tempo per scheme, timing per listening session), with no
// figure to read unless the user opens "Show the figures". Clearing asks
// first, and both the question and its answer are spoken. With a desktop
// host the log also goes to a CSV file.
import type { LogSession } from '../storage';
import type { Emitter } from '../scene/emitter';
import { text, type TextKey } from '../texts/i18n';
import { byId, make, setText } from './dom';
import type { HostFiles } from './host-files';
import { exportLog } from './log-export';
import {
  daysBetween,
  dayOf,
  minutesPerDay,
  timingBySession,
  topTempoByScheme,
  type DayMinutes,
  type SessionTiming,
  type TempoLine,
} from './log-figures';

/** What the Log tab needs of the practice log. */
export interface LogSource {
  sessions(): readonly LogSession[];
  clear(): void;
  readonly events: Emitter<{ written: { sessions: readonly LogSession[] } }>;
}

export interface LogView {
  /** Draws the log as it stands, in the page's language. */
  redraw(): void;
}

const SVG = 'http://www.w3.org/2000/svg';
const WIDTH = 560;
const HEIGHT = 120;
// One colour per scheme's line, in turn; a seventh scheme takes the first.
const LINE_COLOURS = ['#5ad1a4', '#e2b070', '#8fb8ff', '#ef8f8f', '#c9a4f0', '#e8e08a'];

function svgEl<K extends keyof SVGElementTagNameMap>(
  doc: Document,
  tag: K,
  attrs: Record<string, string | number>,
): SVGElementTagNameMap[K] {
  const el = doc.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attrs)) el.setAttribute(name, String(value));
  return el;
}

// The charts stretch to the sheet's width, which would squash a circle;
// a dot is a line of no length with round ends, whose width stays in
// screen pixels.
function dot(doc: Document, x: number, y: number, kind: string, colour?: string): SVGPathElement {
  const path = svgEl(doc, 'path', { d: `M${x.toFixed(1)} ${y.toFixed(1)}h0`, class: kind });
  if (colour) path.setAttribute('stroke', colour);
  return path;
}

function drawMinutes(svg: SVGSVGElement, days: readonly DayMinutes[]): void {
  const doc = svg.ownerDocument;
  const top = Math.max(10, ...days.map((d) => d.minutes));
  const step = WIDTH / days.length;
  days.forEach((d, i) => {
    if (i % 7 === 0) {
      svg.append(
        svgEl(doc, 'line', { x1: i * step, x2: i * step, y1: 0, y2: HEIGHT, class: 'log-week' }),
      );
    }
    if (d.minutes <= 0) return;
    const h = Math.max(1, (d.minutes / top) * (HEIGHT - 10));
    const bar = svgEl(doc, 'rect', {
      x: i * step + 1,
      y: HEIGHT - h,
      width: step - 2,
      height: h,
      class: 'log-bar',
    });
    bar.dataset.day = d.day;
    svg.append(bar);
  });
}

function drawTempos(svg: SVGSVGElement, lines: readonly TempoLine[], today: string): void {
  const doc = svg.ownerDocument;
  const points = lines.flatMap((l) => l.points);
  if (points.length === 0) return;
  const first = points.reduce((a, p) => (p.day < a ? p.day : a), today);
  const span = Math.max(1, daysBetween(first, today));
  const lo = Math.min(...points.map((p) => p.bpm)) - 5;
  const hi = Math.max(...points.map((p) => p.bpm)) + 5;
  const x = (day: string): number => 8 + (daysBetween(first, day) / span) * (WIDTH - 16);
  const y = (bpm: number): number => HEIGHT - 8 - ((bpm - lo) / (hi - lo)) * (HEIGHT - 16);
  lines.forEach((line, i) => {
    const colour = LINE_COLOURS[i % LINE_COLOURS.length]!;
    const at = line.points.map((p) => `${x(p.day).toFixed(1)},${y(p.bpm).toFixed(1)}`);
    svg.append(
      svgEl(doc, 'polyline', {
        points: at.join(' '),
        fill: 'none',
        stroke: colour,
        class: 'log-line',
      }),
    );
    for (const p of line.points) {
      svg.append(dot(doc, x(p.day), y(p.bpm), 'log-point', colour));
    }
  });
}

function drawTiming(svg: SVGSVGElement, sessions: readonly SessionTiming[]): void {
  const doc = svg.ownerDocument;
  if (sessions.length === 0) return;
  // Room for every session's spread either side; at least ±20 ms, so that
  // a tight session does not look wild.
  const reach = Math.max(20, ...sessions.map((s) => Math.abs(s.meanMs) + s.spreadMs));
  const y = (ms: number): number => HEIGHT / 2 - (ms / reach) * (HEIGHT / 2 - 6);
  svg.append(svgEl(doc, 'line', { x1: 0, x2: WIDTH, y1: y(0), y2: y(0), class: 'log-week' }));
  const step = WIDTH / Math.max(sessions.length, 10);
  sessions.forEach((s, i) => {
    const cx = (i + 0.5) * step;
    svg.append(
      svgEl(doc, 'line', {
        x1: cx,
        x2: cx,
        y1: y(s.meanMs - s.spreadMs),
        y2: y(s.meanMs + s.spreadMs),
        class: 'log-spread',
      }),
    );
    svg.append(dot(doc, cx, y(s.meanMs), 'log-mean'));
  });
}

function table(doc: Document, heads: readonly TextKey[], rows: readonly (readonly string[])[]) {
  const t = make(doc, 'table', 'log-table');
  const head = make(doc, 'tr');
  for (const key of heads) head.append(make(doc, 'th', '', text(key)));
  t.append(head);
  for (const row of rows) {
    const tr = make(doc, 'tr');
    for (const cell of row) tr.append(make(doc, 'td', '', cell));
    t.append(tr);
  }
  return t;
}

const localTime = (iso: string): string => {
  const d = new Date(iso);
  return `${dayOf(d)} ${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
};

export function attachLogView(
  doc: Document,
  log: LogSource,
  say: (message: string) => void,
  files: HostFiles | null = null,
  today: () => Date = () => new Date(),
): LogView {
  const minutes = doc.getElementById('log-minutes') as SVGSVGElement | null;
  const tempo = doc.getElementById('log-tempo') as SVGSVGElement | null;
  const timing = doc.getElementById('log-timing') as SVGSVGElement | null;
  const legend = byId(doc, 'log-legend');
  const tables = byId(doc, 'log-tables');
  const clear = byId<HTMLButtonElement>(doc, 'log-clear');
  const ask = byId(doc, 'log-clear-ask');

  const redraw = (): void => {
    const sessions = log.sessions();
    const now = today();
    const days = minutesPerDay(sessions, now);
    const lines = topTempoByScheme(sessions);
    const timed = timingBySession(sessions);
    const schemeName = (l: TempoLine): string => l.scheme ?? text('logNoScheme');
    for (const svg of [minutes, tempo, timing]) svg?.replaceChildren();
    if (minutes) drawMinutes(minutes, days);
    if (tempo) drawTempos(tempo, lines, dayOf(now));
    if (timing) drawTiming(timing, timed);
    const empty = byId(doc, 'log-empty');
    if (empty) empty.hidden = sessions.length > 0;
    const noTempo = byId(doc, 'log-no-tempo');
    if (noTempo) noTempo.hidden = lines.length > 0;
    const noTiming = byId(doc, 'log-no-timing');
    if (noTiming) noTiming.hidden = timed.length > 0;
    legend?.replaceChildren(
      ...lines.map((l, i) => {
        const item = make(doc, 'span', 'log-key', schemeName(l));
        item.style.setProperty('--key', LINE_COLOURS[i % LINE_COLOURS.length]!);
        return item;
      }),
    );
    tables?.replaceChildren(
      table(
        doc,
        ['logDay', 'logMinutes'],
        days.filter((d) => d.minutes > 0).map((d) => [d.day, String(Math.round(d.minutes))]),
      ),
      table(
        doc,
        ['logScheme', 'logDay', 'logTopBpm'],
        lines.flatMap((l) => l.points.map((p) => [schemeName(l), p.day, String(p.bpm)])),
      ),
      table(
        doc,
        ['logSession', 'logMeanMs', 'logSpreadMs'],
        timed.map((s) => [localTime(s.start), s.meanMs.toFixed(1), s.spreadMs.toFixed(1)]),
      ),
    );
  };

  const setAsking = (on: boolean): void => {
    if (ask) ask.hidden = !on;
  };
  clear?.addEventListener('click', () => {
    setAsking(true);
    say(text('logClearAsk'));
    byId(doc, 'log-clear-no')?.focus();
  });
  byId(doc, 'log-clear-yes')?.addEventListener('click', () => {
    setAsking(false);
    log.clear();
    say(text('logCleared'));
    clear?.focus();
  });
  byId(doc, 'log-clear-no')?.addEventListener('click', () => {
    setAsking(false);
    say(text('logKept'));
    clear?.focus();
  });
  // Without a desktop host there is no file dialog, and no button for it.
  const exportButton = byId<HTMLButtonElement>(doc, 'log-export');
  const status = byId(doc, 'log-status');
  if (files && exportButton) {
    exportButton.hidden = false;
    // One dialog at a time, as the desktop shows them: the button waits for
    // this one's answer. It keeps the focus meanwhile (a disabled button
    // would drop it), so it is only marked so.
    let waiting = false;
    exportButton.addEventListener('click', () => {
      if (waiting) return;
      waiting = true;
      exportButton.setAttribute('aria-disabled', 'true');
      setText(status, '');
      void exportLog(files, log.sessions())
        .then((message) => {
          if (message !== null) setText(status, message);
        })
        .finally(() => {
          waiting = false;
          exportButton.removeAttribute('aria-disabled');
        });
    });
  }
  // A session written while the tab is open shows at once.
  log.events.on('written', () => {
    if (byId(doc, 'panel-log')?.hidden === false) redraw();
  });
  return {
    redraw() {
      setText(byId(doc, 'log-clear-ask-text'), text('logClearAsk'));
      setText(exportButton, text('logExport'));
      redraw();
    },
  };
}
