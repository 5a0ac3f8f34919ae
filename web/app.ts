// Starting the front-end: creates the audio engine, loads the core, boots
// the stage and runs its frame loop.
import { AudioEngine } from './audio/engine';
import { within } from './audio/recordings/zone-bank';
import { initCore } from './core';
import {
  loadAccent,
  loadHaptics,
  loadMaterial,
  loadMeasure,
  loadMusical,
  loadPaused,
  loadPictureDelay,
  loadPresets,
  loadScene,
  loadSetLabel,
  loadShowTempo,
  loadVoicing,
} from './storage';
import { sizeCanvas, watchPixelRatio } from './stage/canvas';
import { StageController } from './stage/controller';
import { initialBallRadius, makeLayout } from './stage/layout';
import { attachPointer } from './stage/pointer';
import { invalidateStage, releaseStageCaches, renderStage } from './stage/render';
import type { Ball } from './stage/ball';
import { Practice } from './stage/practice';
import { placeScene, relayoutStage, startPlaced } from './stage/scene-ops';
import type { StageSettings } from './stage/settings';
import { listenForOutputLatency } from './stage/output-latency';
import { installControls } from './ui/controls';
import { loadLanguage, text } from './texts/i18n';
import { hostChannel, makeKeepAwake } from './ui/keep-awake';

// The longest the stored scene waits at start for steady sound and for its
// recordings; on a machine slower than that it starts anyway, and a sampled
// first beat then waits for its recording as any first beat of a new
// instrument does.
const STORED_START_WAIT_MS = 1500;

export interface App {
  stage: StageController;
  engine: AudioEngine;
  practice: Practice;
  // Settles when the boot sequence has finished, or rejects when the core
  // could not be loaded or the boot failed (both already reported).
  booted: Promise<void>;
}

export function startApp(): App {
  const canvas = document.getElementById('stage') as HTMLCanvasElement | null;
  const ctx = canvas?.getContext('2d', { alpha: false });
  if (!canvas || !ctx) throw new Error('2D context unavailable');
  const hint = document.getElementById('hint');

  const radius = initialBallRadius(innerWidth, innerHeight);
  const settings: StageSettings = {
    material: loadMaterial(),
    voicing: loadVoicing(),
    showTempo: loadShowTempo(),
    haptics: loadHaptics(),
    musical: loadMusical(),
    measure: loadMeasure(),
    accent: loadAccent(),
    presets: loadPresets(),
    pictureDelayMs: loadPictureDelay(),
  };

  // Practice is made with the stage, below; the engine asks it only as it
  // hands out a ball's beats, and no ball sounds before then.
  const engine = new AudioEngine(new AudioContext(), {
    silentAt: (time) => practice.silentAt(time),
  });
  // The instrument for new balls is likely to be played soon.
  engine.prepare(settings.material).catch(() => {});
  const stage: StageController = new StageController(
    engine,
    makeLayout(innerWidth, innerHeight, radius),
    settings,
    {
      render: (records, showTrash, trashHot, dt): boolean =>
        renderStage(ctx, stage.layout, records, showTrash, trashHot, dt),
      hideHint: () => {
        if (hint) hint.style.opacity = '0';
      },
      vibrate: (ms) => {
        if (typeof navigator.vibrate === 'function') navigator.vibrate(ms);
      },
      sizeCanvas: (layout) => {
        sizeCanvas(canvas, ctx, layout, devicePixelRatio);
        invalidateStage();
      },
      requestFrame: (draw) => requestAnimationFrame(draw),
      stageStill: releaseStageCaches,
      swingingChanged: makeKeepAwake(hostChannel(), () => text('idleReason')),
    },
  );

  // Practice hears of every start and edit from here on, so that a stored
  // scene that starts playing at boot starts practising with it.
  const practice = new Practice(stage);

  const boot = (): Promise<void> => {
    loadLanguage();
    stage.setLabel = loadSetLabel();
    engine.setAccent(settings.accent);
    const scene = loadScene();
    let playing: Ball[] = [];
    if (scene === null) {
      const l = stage.layout;
      stage.balls.push(stage.createBall(l.width / 2, l.initialLength));
    } else {
      playing = placeScene(stage, scene);
    }
    installControls(stage, engine, practice);
    stage.ready = true;
    // The first frame is drawn, and rasterised, before any beat is due:
    // what the page does for the first time (the canvas's buffers, the
    // bitmaps, the fonts) would otherwise hold up the thread that hands
    // the next beats to the voices.
    sizeCanvas(canvas, ctx, stage.layout, devicePixelRatio);
    invalidateStage();
    stage.frameTick(performance.now());
    ctx.getImageData(0, 0, 1, 1);
    if (loadPaused()) stage.pauseStage();
    // Visibility changes before now were ignored; a page that is hidden at
    // this moment pauses as if it had just been hidden.
    if (document.hidden) stage.setPageHidden(true);
    stage.requestFrame();
    if (playing.length === 0) {
      stage.commitScene();
      return Promise.resolve();
    }
    // The balls stored as playing start once the sound runs steadily and
    // the recordings asked for so far (their instruments' and the one for
    // new balls) are decoded. A device's stream opened while the page boots
    // may start late and then skip ahead to catch up, taking the first
    // beats with it; and a sampled ball's first beat would wait for its
    // recording, off its grid.
    return Promise.all([
      within(engine.recordingsTried(), STORED_START_WAIT_MS),
      engine.whenSteady(STORED_START_WAIT_MS),
    ]).then(() => startPlaced(stage, playing));
  };

  const booted = initCore()
    .then(boot)
    .catch((error: unknown) => {
      console.error('WASM init failed', error);
      throw error;
    });
  booted.catch(() => {});

  addEventListener('resize', () => relayoutStage(stage, innerWidth, innerHeight));
  // Another screen's scale: the same stage, drawn again at the new ratio.
  watchPixelRatio(window, () => {
    sizeCanvas(canvas, ctx, stage.layout, devicePixelRatio);
    invalidateStage();
    stage.requestFrame();
  });
  sizeCanvas(canvas, ctx, stage.layout, devicePixelRatio);
  document.addEventListener('visibilitychange', () => stage.setPageHidden(document.hidden));
  // Whatever the user does on the page may change what the stage shows: a
  // setting, the language, an edit. A frame in which nothing changed draws
  // nothing, so asking for one is cheap.
  for (const type of ['click', 'input', 'change', 'keydown']) {
    document.addEventListener(type, () => stage.requestFrame(), true);
  }
  attachPointer(canvas, stage);
  listenForOutputLatency(stage);
  stage.startFrameClock(performance.now());
  return { stage, engine, practice, booted };
}
