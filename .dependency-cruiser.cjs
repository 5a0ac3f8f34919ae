// The front-end's import rules, checked by `make test` (tools/run-tests.sh):
//   npx depcruise web
// A folder named in a rule before it exists (web/scene/, web/playback/) only
// matches nothing, so the layers can be written down ahead of the code.
//
// The layers bind what ships; a unit test may reach across them to check that
// two layers agree (the recordings' zones against the stage's tones, say).
const TEST = '\\.test\\.ts$';

/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: 'no-cycle',
      severity: 'error',
      comment:
        'A cycle ties its modules into one: none can be read, tested or moved without the others. ' +
        'Type-only imports count too, as they tie the designs together just the same.',
      from: { path: '^web/' },
      to: { circular: true },
    },
    {
      name: 'storage-below-screens',
      severity: 'error',
      comment:
        'Storage keeps records as plain data; the stage, the screens, the scene and playback ' +
        'read and write through it, never the other way round.',
      from: { path: '^web/storage/', pathNot: TEST },
      to: { path: ['^web/(stage|ui|scene|playback)/', '^web/app\\.ts$'] },
    },
    {
      name: 'texts-below-screens',
      severity: 'error',
      comment: 'The texts are data for every screen; they know no screen.',
      from: { path: '^web/texts/', pathNot: TEST },
      to: { path: '^web/(ui|stage|scene|playback)/' },
    },
    {
      name: 'core-stands-alone',
      severity: 'error',
      comment: "The core's loader and wrappers depend on the core module alone.",
      from: { path: '^web/core/', pathNot: TEST },
      to: { path: '^web/', pathNot: '^web/core/' },
    },
    {
      name: 'audio-below-screens',
      severity: 'error',
      comment: 'The audio engine is told what to play; it knows neither the stage nor the screens.',
      from: { path: '^web/audio/', pathNot: TEST },
      to: { path: '^web/(stage|ui|scene|playback)/' },
    },
    {
      name: 'scene-below-playback',
      severity: 'error',
      comment:
        'The scene model owns the balls and tells what changed; playback and the screens listen. ' +
        'It knows neither.',
      from: { path: '^web/scene/', pathNot: TEST },
      to: { path: ['^web/(playback|ui)/', '^web/stage/(pointer|frame-loop|key-ops|scene-ops)\\.ts$'] },
    },
    {
      name: 'playback-below-screens',
      severity: 'error',
      comment: 'Playback makes the scene sound; the screens and the pointer ask it, never the other way round.',
      from: { path: '^web/playback/', pathNot: TEST },
      to: { path: ['^web/ui/', '^web/stage/(pointer|frame-loop|key-ops|scene-ops)\\.ts$'] },
    },
    {
      name: 'product-without-tests',
      severity: 'error',
      comment: 'What ships must not pull test or benchmark code into the bundle.',
      from: { path: '^web/', pathNot: TEST },
      to: { path: '^(tests|bench)/' },
    },
    {
      name: 'app-wired-once',
      severity: 'error',
      comment: 'app.ts wires the modules together; only the entry point starts it.',
      from: { pathNot: '^web/(app|main)\\.ts$' },
      to: { path: '^web/app\\.ts$' },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: '^build/' },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
  },
};
