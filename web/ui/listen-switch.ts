// "Listen to my playing": the switch in the Practice tab, the line under it
// saying what listening is doing (or why it stopped), its Calibrate button,
// and the mark on the stage while the microphone is open. Listening runs
// while the switch is on and the stage is not paused; a pause closes the
// microphone and the end of it opens it again. A microphone that fails
// turns the switch off and says why; nothing else on the stage changes.
//
// Strikes are judged a round trip after their beat: the one stored, else
// the host's output + input latency. The first time the microphone opens
// in a run, and at every press of Calibrate, the round trip is measured
// from clicks played and heard back, and stored. Once a run and not only
// without a stored figure: the level of the clicks heard back, which tells
// them from the player's, is not stored, and the room or the device may
// have changed since. With headphones nothing comes back; the host's
// figures, and what the web engine held beyond them at the last
// calibration that heard its clicks, stand in for the run and are said
// to, and nothing is stored.
//
// Under the switch, whose beats the strikes count against: every ball, the
// lead or one ball by its number (see match-choice.ts), kept on its own.
import { hostRoundTrip, runCalibration, type CalibrationParts } from '../listen/calibration-run';
import type { ListenFailure, Listener, ListenState } from '../listen/listener';
import type { Strike } from '../listen/strike-match';
import type { Playback } from '../playback/playback';
import {
  loadListen,
  loadListenMatch,
  MATCH_BALL_MAX,
  parseMatchChoice,
  saveListen,
  saveListenMatch,
  type ListenSettings,
  type MatchChoice,
} from '../storage';
import { text, textWith, type TextKey } from '../texts/i18n';
import { byId, setText } from './dom';

const FAILURE_TEXTS: Readonly<Record<ListenFailure, TextKey>> = {
  'no-microphone': 'listenNoMicrophone',
  refused: 'listenRefused',
  removed: 'listenRemoved',
  stalled: 'listenStalled',
  failed: 'listenFailed',
};

/** What the line under the switch says in a state; null says nothing. */
export function listenStatusKey(state: ListenState): TextKey | null {
  switch (state.kind) {
    case 'off':
      return null;
    case 'opening':
      return 'listenOpening';
    case 'open':
      return 'listenListening';
    case 'failed':
      return FAILURE_TEXTS[state.why];
  }
}

// What the last calibration found, said while listening goes on.
type Measure =
  | { kind: 'running' }
  | { kind: 'measured'; ms: number }
  | { kind: 'host'; ms: number; engine: boolean }
  | null;

function measureText(measure: Exclude<Measure, null>): string {
  if (measure.kind === 'running') return text('listenCalibrating');
  if (measure.kind === 'measured') return textWith('listenMeasured', { ms: measure.ms });
  return textWith(measure.engine ? 'listenHeadphonesEngine' : 'listenHeadphones', {
    ms: measure.ms,
  });
}

export interface ListenSwitch {
  readonly settings: Readonly<ListenSettings>;
  /** Listens if the switch is on and the stage plays: once at boot, after the stored pause. */
  follow(): void;
  /** Whose beats the player's strikes count against, as chosen. */
  match(): MatchChoice;
  /** Measures the round trip now (listening must be open); settles when stored. */
  calibrate(): Promise<void>;
  refreshTexts(): void;
}

export function attachListenSwitch(
  doc: Document,
  listener: Listener,
  playback: Pick<Playback, 'paused' | 'events'>,
  calibration: CalibrationParts,
): ListenSwitch {
  const box = byId<HTMLInputElement>(doc, 'listen-on');
  const status = byId(doc, 'listen-status');
  const mark = byId(doc, 'listen-mark');
  const button = byId<HTMLButtonElement>(doc, 'listen-calibrate');
  const matchSelect = byId<HTMLSelectElement>(doc, 'listen-match');
  const settings: ListenSettings = loadListen();
  let match: MatchChoice = loadListenMatch();
  let measure: Measure = null;
  // The level of the clicks heard back, for telling them from the player's
  // strikes; known only once measured in this run.
  let clickLevel: number | null = null;
  let calibratedThisRun = false;
  // The engine's share kept from the last calibration that heard its clicks (s).
  const engineHold = (): number | null =>
    settings.engineMs === null ? null : settings.engineMs / 1000;

  const follow = (): void => {
    if (settings.on && !playback.paused) void listener.start();
    else listener.stop();
  };
  const show = (state: ListenState): void => {
    const open = state.kind === 'open';
    const key = listenStatusKey(state);
    const words = open && measure ? measureText(measure) : key ? text(key) : '';
    if (status) {
      setText(status, words);
      status.hidden = words === '';
    }
    if (mark) {
      setText(mark, text('listenMark'));
      mark.hidden = !open;
    }
    if (box) box.checked = settings.on;
    if (button) button.disabled = !open || measure?.kind === 'running';
  };

  // After every ball and the lead, a ball by each number a stage may hold.
  const showMatch = (): void => {
    if (!matchSelect) return;
    for (const option of [...matchSelect.options]) if (option.dataset.ball) option.remove();
    for (let number = 1; number <= MATCH_BALL_MAX; number++) {
      const option = doc.createElement('option');
      option.value = String(number);
      option.dataset.ball = String(number);
      option.textContent = textWith('listenMatchBall', { number });
      matchSelect.append(option);
    }
    matchSelect.value = String(match);
  };

  const calibrate = async (): Promise<void> => {
    if (listener.state.kind !== 'open' || measure?.kind === 'running') return;
    calibratedThisRun = true;
    measure = { kind: 'running' };
    show(listener.state);
    const heard: Strike[] = [];
    const release = listener.tapStrikes((strike) => heard.push(strike));
    try {
      const result = await runCalibration(calibration, () => heard, engineHold());
      // Stopped meanwhile: what was heard is not the whole of it, and the
      // next opening tries again.
      if (listener.state.kind !== 'open') {
        calibratedThisRun = false;
        return;
      }
      clickLevel = result.kind === 'measured' ? result.clickLevel : null;
      const ms = Math.round(result.roundTrip * 10000) / 10;
      if (result.kind === 'measured') {
        settings.roundTripMs = ms;
        settings.engineMs = Math.round(result.engineHold * 10000) / 10;
        saveListen(settings);
      }
      listener.setHearing({ roundTrip: ms / 1000, clickLevel });
      measure =
        result.kind === 'measured'
          ? { kind: 'measured', ms: Math.round(ms) }
          : { kind: 'host', ms: Math.round(ms), engine: result.engineHold !== null };
    } finally {
      release();
      if (measure?.kind === 'running') measure = null;
      show(listener.state);
    }
  };

  listener.changes.on('state', (state) => {
    if (state.kind === 'opening') {
      const ms = settings.roundTripMs;
      listener.setHearing({
        roundTrip: ms === null ? hostRoundTrip(calibration, engineHold()) : ms / 1000,
        clickLevel,
      });
    }
    if (state.kind !== 'open') measure = null;
    if (state.kind === 'failed' && settings.on) {
      settings.on = false;
      saveListen(settings);
    }
    show(state);
    if (state.kind === 'open' && !calibratedThisRun) void calibrate();
  });
  box?.addEventListener('change', () => {
    settings.on = box.checked;
    saveListen(settings);
    // Switched on again after a failure: the old reason goes at once.
    if (!settings.on || listener.state.kind === 'failed') listener.stop();
    follow();
    show(listener.state);
  });
  button?.addEventListener('click', () => void calibrate());
  matchSelect?.addEventListener('change', () => {
    match = parseMatchChoice(matchSelect.value);
    saveListenMatch(match);
  });
  showMatch();
  playback.events.on('paused', follow);
  show(listener.state);

  return {
    settings,
    follow,
    match: () => match,
    calibrate,
    refreshTexts: () => {
      show(listener.state);
      showMatch();
    },
  };
}
