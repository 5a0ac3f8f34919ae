// The metronome core for the rest of the front-end: `await initCore()`
// once, then construct the wrappers.
export { initCore, instantiateCore, loadCore, bundledCoreUrl } from './loader';
export { CoreModule } from './module';
export { WasmGesture } from './gesture';
export { WasmMotion } from './motion';
export { WasmSchedule } from './schedule';
