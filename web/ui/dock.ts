// The dock under the stage: Lock, Mute, Pause and the chord for new balls.
// Lock and mute hold for this run only; the chord is stored, and the pause
// is stored by the stage itself.
import type { Mixer } from '../audio/mixer';
import { VOICINGS } from '../audio/clamps';
import { saveVoicing } from '../storage';
import type { StageController } from '../stage/controller';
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
  stage: StageController,
  engine: Pick<Mixer, 'setMuted'>,
  lockChanged: () => void,
  say: (message: string) => void = () => {},
): Dock {
  const lockBtn = byId(doc, 'lock-btn');
  const muteBtn = byId(doc, 'mute-btn');
  const pauseBtn = byId(doc, 'pause-btn');
  const voicingBtn = byId(doc, 'voicing-btn');

  const lockText = (): void => setText(lockBtn, text(stage.locked ? 'unlock' : 'lock'));
  // The chord's name alone would not say what the button is for.
  const voicingText = (): void => {
    const chord = voicingName(stage.settings.voicing);
    setText(voicingBtn, chord);
    voicingBtn?.setAttribute('aria-label', textWith('nameChord', { chord }));
  };
  const pressed = (button: HTMLElement | null, on: boolean): void =>
    button?.setAttribute('aria-pressed', String(on));

  const dock: Dock = {
    toggleLock() {
      stage.locked = !stage.locked;
      lockBtn?.classList.toggle('active', stage.locked);
      pressed(lockBtn, stage.locked);
      lockText();
      // The page's style dims the instrument toggle and hides its menu.
      doc.body.classList.toggle('locked', stage.locked);
      lockChanged();
      say(text(stage.locked ? 'sayLocked' : 'sayUnlocked'));
    },
    toggleMute() {
      stage.muted = !stage.muted;
      engine.setMuted(stage.muted);
      muteBtn?.classList.toggle('active', stage.muted);
      pressed(muteBtn, stage.muted);
      say(text(stage.muted ? 'sayMuted' : 'sayUnmuted'));
    },
    togglePause() {
      if (stage.paused) stage.resumeStage();
      else stage.pauseStage();
      say(text(stage.paused ? 'sayPaused' : 'sayResumed'));
    },
    // Balls already on the stage keep their chords.
    cycleVoicing() {
      stage.settings.voicing = (stage.settings.voicing + 1) % VOICINGS.length;
      saveVoicing(stage.settings.voicing);
      voicingText();
    },
    pauseChanged(paused) {
      pauseBtn?.classList.toggle('active', paused);
      pressed(pauseBtn, paused);
    },
    refreshTexts() {
      setText(byId(doc, 'hint'), text('hint'));
      setText(muteBtn, text('mute'));
      setText(pauseBtn, text('pause'));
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
