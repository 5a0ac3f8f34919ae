// When the sound device may sleep. An open audio context holds a playback
// stream, and a stream keeps the sound server and the device awake even
// when it carries nothing but silence (laptops power an idle device down).
// So once nothing has sounded for a while the engine suspends its context,
// and it wakes it again before the next sound is due.
import { MATERIALS } from './materials';

/** Seconds the device stays open after the stage fell silent, or after a wake that started nothing. */
export const REST_DELAY = 3;
// What a voice plays past its ring before its nodes stop.
const STOP_TAIL = 0.05;

/** What the engine knows at a moment, on its audio clock. */
export interface RestState {
  // Nothing is registered to sound, or the stage is paused.
  silent: boolean;
  // When it last fell silent (or was last woken while silent).
  silentSince: number;
  // When the last note handed to the voices stops sounding.
  ringsUntil: number;
}

/**
 * The audio-clock time from which the context may be suspended, or null
 * while something is to sound. The last note always rings out whole: a
 * suspended context would cut it.
 */
export function sleepAt(state: RestState): number | null {
  if (!state.silent) return null;
  return Math.max(state.silentSince + REST_DELAY, state.ringsUntil);
}

/**
 * How long one note of a material sounds, in seconds: the ring of the
 * sample and glass voices, or the longest partial of the synthesised one,
 * whichever is longer (the engine does not ask which voice plays it).
 */
export function ringLength(material: number, decay: number): number {
  const partials = MATERIALS[material]?.partials ?? [];
  const longest = partials.reduce((most, p) => Math.max(most, p.decay), 0);
  return Math.max(decay, longest) + STOP_TAIL;
}
