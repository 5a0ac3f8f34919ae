// "Listen to my playing": the switch in the Practice tab, the line under it
// saying what listening is doing (or why it stopped), and the mark on the
// stage while the microphone is open. Listening runs while the switch is
// on and the stage is not paused; a pause closes the microphone and the
// end of it opens it again. A microphone that fails turns the switch off
// and says why; nothing else on the stage changes.
import type { ListenFailure, Listener, ListenState } from '../listen/listener';
import type { Playback } from '../playback/playback';
import { loadListen, saveListen, type ListenSettings } from '../storage';
import { text, type TextKey } from '../texts/i18n';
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

export interface ListenSwitch {
  readonly settings: Readonly<ListenSettings>;
  /** Listens if the switch is on and the stage plays: once at boot, after the stored pause. */
  follow(): void;
  /** Stores a new round trip measured, in ms. */
  setRoundTrip(ms: number | null): void;
  refreshTexts(): void;
}

export function attachListenSwitch(
  doc: Document,
  listener: Listener,
  playback: Pick<Playback, 'paused' | 'events'>,
): ListenSwitch {
  const box = byId<HTMLInputElement>(doc, 'listen-on');
  const status = byId(doc, 'listen-status');
  const mark = byId(doc, 'listen-mark');
  const settings: ListenSettings = loadListen();

  const follow = (): void => {
    if (settings.on && !playback.paused) void listener.start();
    else listener.stop();
  };
  const show = (state: ListenState): void => {
    const key = listenStatusKey(state);
    if (status) {
      setText(status, key ? text(key) : '');
      status.hidden = key === null;
    }
    if (mark) {
      setText(mark, text('listenMark'));
      mark.hidden = state.kind !== 'open';
    }
    if (box) box.checked = settings.on;
  };

  listener.changes.on('state', (state) => {
    if (state.kind === 'failed' && settings.on) {
      settings.on = false;
      saveListen(settings);
    }
    show(state);
  });
  box?.addEventListener('change', () => {
    settings.on = box.checked;
    saveListen(settings);
    // Switched on again after a failure: the old reason goes at once.
    if (!settings.on || listener.state.kind === 'failed') listener.stop();
    follow();
    show(listener.state);
  });
  playback.events.on('paused', follow);
  show(listener.state);

  return {
    settings,
    follow,
    setRoundTrip(ms) {
      settings.roundTripMs = ms;
      saveListen(settings);
    },
    refreshTexts: () => show(listener.state),
  };
}
