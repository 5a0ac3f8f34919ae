// Starting the front-end: the one place where the modules are made and
// wired together. It creates the audio engine, loads the core, makes the
// stage's owners (scene model, playback, frame loop), hooks persistence
// and the page to their events, boots the stage and runs its frame loop.
import { AudioEngine } from './audio/engine';
import { CountIn } from './playback/count-in';
import { within } from './audio/recordings/zone-bank';
import { initCore } from './core';
import { Playback } from './playback/playback';
import { Practice } from './playback/practice';
import { SessionLog } from './playback/session-log';
import { RandomSilence } from './playback/random-silence';
import { RoutineRunner } from './playback/routine-runner';
import { SceneModel } from './scene/model';
import type { Ball } from './scene/ball';
import { storedScene } from './scene/snapshot';
import {
  loadAccent,
  loadHaptics,
  loadMaterial,
  loadMeasure,
  loadMusical,
  loadPaused,
  loadPictureDelay,
  loadPresets,
  loadRoutines,
  loadScene,
  loadSchemes,
  loadSetLabel,
  loadShowTempo,
  loadStored,
  loadSilence,
  loadTrainer,
  loadVoicing,
  savePaused,
  saveScene,
  saveSetLabel,
  saveStored,
} from './storage';
import { sizeCanvas, watchPixelRatio } from './stage/canvas';
import { FrameLoop, type AudioClock } from './stage/frame-loop';
import { initialBallRadius, makeLayout } from './stage/layout';
import { canvasPage, Pointer } from './stage/pointer';
import { invalidateStage, releaseStageCaches, renderStage } from './stage/render';
import { placeScene, startPlaced } from './stage/scene-ops';
import { scheduleMeasure, type StageSettings } from './stage/settings';
import type { Stage } from './stage/stage';
import { listenForInputLatency, listenForOutputLatency } from './stage/output-latency';
import type { CalibrationParts } from './listen/calibration-run';
import { installControls, type Controls } from './ui/controls';
import type { TimingStrip } from './ui/timing-strip';
import { loadLanguage, text } from './texts/i18n';
import { hostChannel, makeKeepAwake } from './ui/keep-awake';
import { makeHostFiles } from './ui/host-files';
import { Listener } from './listen/listener';
import { matchedBalls } from './listen/match-choice';
import { openMicrophone } from './listen/microphone';
import { OnsetNode } from './listen/onset-node';
import { EXPORT_REQUESTS, makeHostExport } from './ui/host-export';
import { wireExport } from './ui/export-controls';
import { ZoneBank } from './audio/recordings/zone-bank';
import { defaultSampleBase } from './audio/recordings/sample-loader';
import { EXPORT_CHANNELS, EXPORT_RATE } from './export/formats';
import { drawsSilence, renderExport } from './export/export-run';
import { newSeed } from './export/seed';
import { askCommandJob, commandSubject } from './export/command-job';
import { commandMidi } from './export/command-midi';

// The longest the stored scene waits at start for steady sound and for its
// recordings; on a machine slower than that it starts anyway, and a sampled
// first beat then waits for its recording as any first beat of a new
// instrument does.
const STORED_START_WAIT_MS = 1500;
// Above the hum and most of a room's rumble, well within any microphone.
const CALIBRATION_CLICK_CUTOFF_HZ = 1000;

export interface App {
  stage: Stage;
  scene: SceneModel;
  playback: Playback;
  frames: FrameLoop;
  engine: AudioEngine;
  practice: Practice;
  countIn: CountIn;
  listener: Listener;
  log: SessionLog;
  // The player's strikes beside the stage, once booted: listening's
  // strikes go to `timing.listenTo(events)`, its switch to `setActive`.
  readonly timing: TimingStrip | null;
  randomSilence: RandomSilence;
  /** The routine running, for whoever records the practice: `routines.currentRoutine()`. */
  routines: RoutineRunner;
  // Settles when the boot sequence has finished, or rejects when the core
  // could not be loaded or the boot failed (both already reported).
  booted: Promise<void>;
}

export interface AppOptions {
  // The clock the frames read as the audio clock, in its seconds; the
  // engine's by default. The frame benchmark moves it by a frame's length
  // at every frame it draws, however long drawing takes.
  audioClock?: AudioClock;
}

function loadStageSettings(): StageSettings {
  return {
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
}

/**
 * `zendula --export`: the page in a window that is never shown renders the
 * click track the host asks for, from the user's own stored scene, schemes
 * and settings, and hands it over piece by piece; no sound device is
 * opened. A name that is not found is told to the host, which says so.
 */
export function startCommandExport(): void {
  const channel = hostChannel();
  if (!channel) return;
  const host = makeHostExport(channel, window);
  const fail = (reason: string): void => channel.postMessage({ type: 'export-fail', reason });
  void initCore()
    .then(() => askCommandJob(channel))
    .then(async (job) => {
      const settings = loadStageSettings();
      const width = 1280;
      const height = 720;
      const layout = makeLayout(width, height, initialBallRadius(width, height));
      const subject = commandSubject(job, layout);
      if (typeof subject === 'string') return fail(subject);
      const { balls, routine } = subject;
      if (balls.length === 0) return fail('there is no ball to export');
      if (job.format === 'midi') {
        const trainer = loadTrainer();
        const silence = loadSilence();
        const options = { layout, measure: scheduleMeasure(settings), accent: settings.accent };
        return channel.postMessage(commandMidi(job, balls, { ...options, trainer, silence }));
      }
      // The seed is told before the pieces, so that the host prints it
      // with the length and the same file can be made again.
      const seed = job.seed ?? newSeed();
      if (drawsSilence(job)) channel.postMessage({ type: EXPORT_REQUESTS.seed, seed });
      const sampleBase = defaultSampleBase() ?? '';
      const outcome = await renderExport(
        host,
        job.id,
        {
          balls,
          ...(routine ? { routine } : {}),
          seed,
          layout,
          settings,
          accent: settings.accent,
          measure: scheduleMeasure(settings),
          countInBars: job.countIn,
          practice: job.practice,
          length: routine
            ? { unit: 'whole' }
            : job.minutes > 0
              ? { unit: 'minutes', minutes: job.minutes }
              : { unit: 'bars', bars: job.bars },
          zones: new ZoneBank(new OfflineAudioContext(EXPORT_CHANNELS, 1, EXPORT_RATE), sampleBase),
          sampleBase,
        },
        () => {},
        new AbortController().signal,
      );
      if (outcome.outcome === 'failed') fail(outcome.reason);
    })
    .catch((error: unknown) => fail(String(error)));
}

export function startApp(options: AppOptions = {}): App {
  const canvas = document.getElementById('stage') as HTMLCanvasElement | null;
  const ctx = canvas?.getContext('2d', { alpha: false });
  if (!canvas || !ctx) throw new Error('2D context unavailable');
  const hint = document.getElementById('hint');

  const radius = initialBallRadius(innerWidth, innerHeight);
  const settings = loadStageSettings();
  const measure = (): number => scheduleMeasure(settings);

  // Practice is made with the stage, below; the engine asks it only as it
  // hands out a ball's beats, and no ball sounds before then.
  // The same for the count-in, whose own beats no silence touches.
  const audioContext = new AudioContext();
  const engine: AudioEngine = new AudioEngine(audioContext, {
    silentAt: (time, schedule): boolean =>
      !countIn.owns(schedule) &&
      (countIn.silentAt(time, schedule) ||
        practice.silentAt(time) ||
        randomSilence.silentAt(time, schedule) ||
        routines.silentAt(time, schedule)),
    // The balls' beats, a silent bar's too, are what the player's strikes
    // are matched to; a count-in's are only counted aloud.
    counted: (schedule, time, sounding): void => {
      if (countIn.owns(schedule)) return;
      const ball = scene.balls.find((b) => b.play.schedule === schedule);
      if (ball) listener.count({ time, ball: ball.seq, sounding });
    },
  });
  const listener = new Listener({
    openCapture: () => openMicrophone(audioContext, navigator.mediaDevices),
    openDetector: (onStrike) => OnsetNode.open(audioContext, onStrike),
  });
  // The instrument for new balls is likely to be played soon.
  engine.prepare(settings.material).catch(() => {});

  const scene = new SceneModel(makeLayout(innerWidth, innerHeight, radius), settings, (m) => {
    engine.prepare(m).catch(() => {});
  });
  const playback = new Playback(engine, scene, { measure });
  const frames = new FrameLoop(
    scene,
    playback,
    settings,
    {
      render: (records, showTrash, trashHot, dt): boolean =>
        renderStage(ctx, scene.layout, records, showTrash, trashHot, dt),
      requestFrame: (draw) => requestAnimationFrame(draw),
      stageStill: releaseStageCaches,
      vibrate: (ms) => {
        if (typeof navigator.vibrate === 'function') navigator.vibrate(ms);
      },
    },
    options.audioClock,
    (ball, t) => randomSilence.dimmedAt(ball, t),
  );
  const stage: Stage = { scene, playback, frames, settings };
  // Practice hears of every start and edit from here on, so that a stored
  // scene that starts playing at boot starts practising with it.
  const practice = new Practice(scene, playback, { measure });
  const countIn = new CountIn(scene, playback, engine, { measure });
  const randomSilence = new RandomSilence(scene, playback, { measure });
  // A routine's schemes are read afresh from storage at every item, so
  // that one saved, renamed or deleted meanwhile counts.
  const routines = new RoutineRunner(scene, playback, countIn, {
    routines: loadRoutines,
    schemes: loadSchemes,
    measure,
  });
  const pointer = new Pointer(stage, canvasPage(canvas));
  let controls: Controls | null = null;
  // The calibration's clicks: sharp bursts of noise through the master, at
  // full strength; the sound server's figures for when none comes back.
  let inputLatency = 0;
  listenForInputLatency((seconds) => (inputLatency = seconds));
  const calibration: CalibrationParts = {
    now: () => audioContext.currentTime,
    wake: () => engine.resume(),
    settle: () => engine.whenSteady(STORED_START_WAIT_MS),
    click: (time) => engine.strike(time, true, 1, CALIBRATION_CLICK_CUTOFF_HZ),
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    hostRoundTrip: () => frames.outputLatency + inputLatency,
  };
  playback.events.on('stopped', ({ ball }) => listener.forgetBall(ball.seq));
  // Every session of sound goes into the practice log, with the routine
  // that ran it.
  const log = new SessionLog(scene, playback, practice, {
    now: () => Date.now(),
    every: (ms, fn) => {
      const id = setInterval(fn, ms);
      return () => clearInterval(id);
    },
    routine: () => routines.currentRoutine(),
    load: () => loadStored('log'),
    save: (sessions) => saveStored('log', sessions),
  });
  // The window going: the session sounding is written as it stands. The
  // host says so before it ends (its close button, a logout); a page torn
  // down with the program never sees its pagehide.
  addEventListener('zendula-closing', () => log.flush());
  addEventListener('pagehide', () => log.flush());
  log.listenTo(listener.events);

  // What survives a restart: the scene once per change (as the user made
  // it, not as practice trains it), the label, the user's pause.
  scene.events.on('stored', () =>
    saveScene(storedScene(scene.balls, scene.layout, (b) => practice.tempoBefore(b))),
  );
  scene.events.on('label', ({ label }) => saveSetLabel(label));
  playback.events.on('paused', ({ paused, hidden }) => {
    if (!hidden) savePaused(paused);
  });
  const channel = hostChannel();
  const keepAwake = makeKeepAwake(channel, () => text('idleReason'));
  playback.events.on('swinging', ({ swinging }) => keepAwake(swinging));
  // The hint goes once a ball has been set swinging.
  const hideHint = playback.events.on('started', () => {
    if (hint) hint.style.opacity = '0';
    hideHint();
  });

  let timing: TimingStrip | null = null;
  const boot = (): Promise<void> => {
    loadLanguage();
    scene.setLabel(loadSetLabel());
    engine.setAccent(settings.accent);
    const stored = loadScene();
    let playing: Ball[] = [];
    if (stored === null) {
      const l = scene.layout;
      scene.add(scene.create(l.width / 2, l.initialLength));
    } else {
      playing = placeScene(stage, stored);
    }
    // A click track renders the scene as the user made it (not as practice
    // trains it now) on the stage's own layout, so its tones are the ones
    // heard; its recordings are decoded afresh at the file's rate.
    const exports = wireExport(document, channel ? makeHostExport(channel, window) : null, {
      currentScene: () => storedScene(scene.balls, scene.layout, (b) => practice.tempoBefore(b)),
      schemes: () => loadSchemes(),
      routines: () => loadRoutines(),
      countInBars: () => countIn.bars,
      job: () => ({
        layout: scene.layout,
        settings,
        accent: settings.accent,
        measure: measure(),
        zones: new ZoneBank(
          new OfflineAudioContext(EXPORT_CHANNELS, 1, EXPORT_RATE),
          defaultSampleBase() ?? '',
        ),
        sampleBase: defaultSampleBase() ?? '',
      }),
    });
    controls = installControls({
      stage,
      settings,
      engine,
      practice,
      countIn,
      randomSilence,
      routines,
      pointer,
      languageChanged: () => {
        keepAwake(playback.swinging);
        exports.applyTexts();
      },
      files: channel ? makeHostFiles(channel, window) : null,
      listener,
      calibration,
      log,
    });
    timing = controls.timing;
    // The strip shows strikes only while the microphone is open.
    if (timing) {
      const strip = timing;
      strip.listenTo(listener.events);
      listener.changes.on('state', ({ kind }) => strip.setActive(kind === 'open'));
    }
    scene.ready = true;
    // The first frame is drawn, and rasterised, before any beat is due:
    // what the page does for the first time (the canvas's buffers, the
    // bitmaps, the fonts) would otherwise hold up the thread that hands
    // the next beats to the voices.
    sizeCanvas(canvas, ctx, scene.layout, devicePixelRatio);
    invalidateStage();
    frames.tick(performance.now());
    ctx.getImageData(0, 0, 1, 1);
    if (loadPaused()) playback.pause();
    // Visibility changes before now were ignored; a page that is hidden at
    // this moment pauses as if it had just been hidden.
    if (document.hidden) playback.setPageHidden(true);
    const listen = controls.listen;
    if (listen) {
      listener.matchTo(() => matchedBalls(listen.match(), scene.balls, scene.lead()?.seq ?? null));
    }
    listen?.follow();
    frames.requestFrame();
    if (playing.length === 0) return Promise.resolve();
    // The balls stored as playing start once the sound runs steadily and
    // the recordings asked for so far (their instruments' and the one for
    // new balls) are decoded. A device's stream opened while the page boots
    // may start late and then skip ahead to catch up, taking the first
    // beats with it; and a sampled ball's first beat would wait for its
    // recording, off its grid.
    return Promise.all([
      within(engine.recordingsTried(), STORED_START_WAIT_MS),
      engine.whenSteady(STORED_START_WAIT_MS),
    ]).then(() => startPlaced(stage, playing, (balls) => countIn.startAll(balls)));
  };

  const booted = initCore()
    .then(boot)
    .catch((error: unknown) => {
      console.error('WASM init failed', error);
      throw error;
    });
  booted.catch(() => {});

  const resizeCanvas = (): void => {
    sizeCanvas(canvas, ctx, scene.layout, devicePixelRatio);
    invalidateStage();
    frames.requestFrame();
  };
  addEventListener('resize', () => {
    scene.relayout(innerWidth, innerHeight);
    resizeCanvas();
  });
  // Another screen's scale: the same stage, drawn again at the new ratio.
  watchPixelRatio(window, resizeCanvas);
  sizeCanvas(canvas, ctx, scene.layout, devicePixelRatio);
  document.addEventListener('visibilitychange', () => playback.setPageHidden(document.hidden));
  // Whatever the user does on the page may change what the stage shows: a
  // setting, the language, an edit. A frame in which nothing changed draws
  // nothing, so asking for one is cheap.
  for (const type of ['click', 'input', 'change', 'keydown']) {
    document.addEventListener(type, () => frames.requestFrame(), true);
  }
  pointer.attach(canvas);
  listenForOutputLatency(frames);
  frames.startClock(performance.now());
  return {
    stage,
    scene,
    playback,
    frames,
    engine,
    practice,
    countIn,
    listener,
    log,
    get timing() {
      return timing;
    },
    randomSilence,
    routines,
    booted,
  };
}
