// The dock under the stage: Lock, Mute, Pause and the chord for new balls.
// Lock and mute hold for this run only; the chord is stored, and the pause
// is stored by the stage itself.
import type { Mixer } from '../audio/mixer';
import type { CountIn } from '../playback/count-in';
import { VOICINGS } from '../audio/clamps';
import { saveVoicing } from '../storage';
import type { Stage } from '../stage/stage';
import type { StageSettings } from '../stage/settings';
import { byId, setText } from './dom';
import { text, textWith, voicingName } from '../texts/i18n';

export interface Dock {
  toggleLock(): void;
  toggleMute(): void;
  togglePause(): void;
  cycleVoicing(): void;
  pauseChanged(paused: boolean): void;
  refreshTexts(): void;
}

/**
 * `lockChanged` runs after the lock flips (the ball info hides while
 * locked); `say` reads out what a toggle did, for those who cannot see it
 * light up.
 */
export function attachDock(
  doc: Document,
  stage: Stage,
  settings: StageSettings,
  engine: Pick<Mixer, 'setMuted'>,
  lockChanged: () => void,
  say: (message: string) => void = () => {},
  // Resuming counts in first when it is set; a pause during the count stops it.
  countIn: Pick<CountIn, 'counting' | 'resume' | 'stop'> | null = null,
): Dock {
  const lockBtn = byId(doc, 'lock-btn');
  const muteBtn = byId(doc, 'mute-btn');
  const pauseBtn = byId(doc, 'pause-btn');
  const voicingBtn = byId(doc, 'voicing-btn');

  const { scene, playback } = stage;
  // Mute holds for this run only, as the lock does.
  let muted = false;
  const lockText = (): void => setText(lockBtn, text(scene.locked ? 'unlock' : 'lock'));
  // The chord's name alone would not say what the button is for.
  const voicingText = (): void => {
    const chord = voicingName(settings.voicing);
    setText(voicingBtn, textWith('chordButton', { chord }));
    voicingBtn?.setAttribute('aria-label', textWith('nameChord', { chord }));
  };
  // The button says what pressing it does, and is named by it; a pressed
  // state beside a name that changes would say the pause twice over.
  const pauseText = (): void => setText(pauseBtn, text(playback.paused ? 'resume' : 'pause'));
  const pressed = (button: HTMLElement | null, on: boolean): void =>
    button?.setAttribute('aria-pressed', String(on));

  const dock: Dock = {
    toggleLock() {
      scene.setLocked(!scene.locked);
      lockBtn?.classList.toggle('active', scene.locked);
      pressed(lockBtn, scene.locked);
      lockText();
      // The page's style dims the instrument toggle and hides its menu.
      doc.body.classList.toggle('locked', scene.locked);
      lockChanged();
      say(text(scene.locked ? 'sayLocked' : 'sayUnlocked'));
    },
    toggleMute() {
      muted = !muted;
      engine.setMuted(muted);
      muteBtn?.classList.toggle('active', muted);
      pressed(muteBtn, muted);
      say(text(muted ? 'sayMuted' : 'sayUnmuted'));
    },
    togglePause() {
      if (countIn?.counting) countIn.stop();
      else if (playback.paused) (countIn ?? playback).resume();
      else playback.pause();
      say(text(playback.paused ? 'sayPaused' : 'sayResumed'));
    },
    // Balls already on the stage keep their chords.
    cycleVoicing() {
      settings.voicing = (settings.voicing + 1) % VOICINGS.length;
      saveVoicing(settings.voicing);
      voicingText();
    },
    pauseChanged(paused) {
      pauseBtn?.classList.toggle('active', paused);
      pauseText();
    },
    refreshTexts() {
      setText(byId(doc, 'hint'), text('hint'));
      setText(muteBtn, text('mute'));
      pauseText();
      lockText();
      voicingText();
    },
  };

  lockBtn?.addEventListener('click', dock.toggleLock);
  muteBtn?.addEventListener('click', dock.toggleMute);
  pauseBtn?.addEventListener('click', dock.togglePause);
  voicingBtn?.addEventListener('click', dock.cycleVoicing);
  return dock;
}
