// The voices: node graphs for one note, each built fresh and stopped by its
// own start and stop times, ending in the engine's master gain. Each tells
// how loud its note can be (its crests, crest.ts), for the riding gain.
import { HIGHPASS_RISE, recordingPeaks, type NoteCrest, type RecordingPeaks } from './crest';
import {
  countPlan,
  GLASS_RISE,
  QUIET,
  STRIKE_FADE,
  STRIKE_STOP,
  TAIL,
  glassPlan,
  ringTimes,
  samplePlan,
  strikeGain,
  synthPlan,
} from './voice-plans';
import type { DecodedZone } from './recordings/zone-bank';

export interface VoiceOutput {
  readonly ctx: BaseAudioContext;
  readonly master: AudioNode;
  readonly noise: AudioBuffer;
  /**
   * An offline render's last moment kept: no voice plays past it. WebKit
   * keeps a whole offline render (its graph and its rendered sound) alive
   * for good when a source is still playing as the render ends.
   */
  readonly stopBy?: number;
}

// A voice's stop time, no later than its output's bound; one that starts
// after the bound (a note the riding gain looks ahead to) stops as it starts.
const stopAt = (out: VoiceOutput, start: number, time: number): number =>
  Math.min(time, Math.max(out.stopBy ?? Infinity, start));

// The frequency is the node's plain value, not an event at the start time:
// Chromium plays the rest of the render quantum in which an oscillator
// starts at the value the parameter had at the quantum's start (440 Hz by
// default) and takes up the event only at the next quantum, so a note's
// first few milliseconds would sound at the wrong pitch and its phase would
// depend on where in the quantum it began. The node is silent until it
// starts, so its plain value sounds as an event at the start time should.
function newOscillator(ctx: BaseAudioContext, frequency: number): OscillatorNode {
  const osc = ctx.createOscillator();
  osc.frequency.value = frequency;
  return osc;
}

// An envelope's gain node holds its first value as its plain value too. A
// source starts on the frame nearest its start time (or, in Chromium, the
// first whole frame after it), but an event takes effect only from the
// first frame at or after its time; a beat time a hair past a frame would
// let the source's first sample through at the node's default gain of 1.
// For the strike noise that is a spike of most of full scale.
function newEnvelope(ctx: BaseAudioContext, first: number, time: number): GainNode {
  const gain = ctx.createGain();
  gain.gain.value = first;
  gain.gain.setValueAtTime(first, time);
  return gain;
}

export function ring(
  out: VoiceOutput,
  time: number,
  frequency: number,
  peak: number,
  decay: number,
  attack: number,
): NoteCrest {
  const { ctx } = out;
  const times = ringTimes(decay, attack);
  const osc = newOscillator(ctx, frequency);
  const gain = newEnvelope(ctx, 0, time);
  gain.gain.linearRampToValueAtTime(peak, time + times.peakAt);
  gain.gain.exponentialRampToValueAtTime(QUIET, time + times.quietAt);
  osc.connect(gain).connect(out.master);
  osc.start(time);
  osc.stop(stopAt(out, time, time + times.stopAt));
  return {
    start: time,
    peak,
    holdUntil: time + times.peakAt,
    quiet: QUIET,
    quietAt: time + times.quietAt,
    stopAt: time + times.stopAt,
  };
}

/** One strike of the count-in, the bar's first higher. */
export function playCount(out: VoiceOutput, time: number, first: boolean): NoteCrest[] {
  return countPlan(first).map((p) => ring(out, time, p.frequency, p.peak, p.decay, p.attack));
}

export function strike(
  out: VoiceOutput,
  time: number,
  loud: boolean,
  level: number,
  cutoff: number,
): NoteCrest {
  const { ctx } = out;
  const source = ctx.createBufferSource();
  source.buffer = out.noise;
  const filter = ctx.createBiquadFilter();
  filter.type = 'highpass';
  // A plain value for the same reason as the envelope's first value.
  filter.frequency.value = cutoff;
  const gain = newEnvelope(ctx, strikeGain(loud, level), time);
  gain.gain.exponentialRampToValueAtTime(QUIET, time + STRIKE_FADE);
  source.connect(filter).connect(gain).connect(out.master);
  source.start(time);
  source.stop(stopAt(out, time, time + STRIKE_STOP));
  // The noise stays within ±1 before its filter.
  return {
    start: time,
    peak: strikeGain(loud, level) * HIGHPASS_RISE,
    holdUntil: time,
    quiet: QUIET * HIGHPASS_RISE,
    quietAt: time + STRIKE_FADE,
    stopAt: time + STRIKE_STOP,
  };
}

export function playSynth(
  out: VoiceOutput,
  time: number,
  loud: boolean,
  material: number,
  frequency: number,
  level: number,
): NoteCrest[] {
  const plan = synthPlan(material, frequency, loud, level);
  const crests = plan.partials.map((p) => ring(out, time, p.frequency, p.peak, p.decay, p.attack));
  crests.push(strike(out, time, plan.strike.loud, plan.strike.level, plan.strike.cutoff));
  return crests;
}

export function playGlass(
  out: VoiceOutput,
  time: number,
  loud: boolean,
  frequency: number,
  decay: number,
  level: number,
): NoteCrest[] {
  const { ctx } = out;
  const plan = glassPlan(frequency, loud, decay, level);
  return plan.partials.map((p) => {
    const osc = newOscillator(ctx, p.frequency);
    const gain = newEnvelope(ctx, 0, time);
    gain.gain.linearRampToValueAtTime(p.peak, time + GLASS_RISE);
    gain.gain.exponentialRampToValueAtTime(QUIET, time + plan.length);
    osc.connect(gain).connect(out.master);
    osc.start(time);
    osc.stop(stopAt(out, time, time + plan.length + TAIL));
    return {
      start: time,
      peak: p.peak,
      holdUntil: time + GLASS_RISE,
      quiet: QUIET,
      quietAt: time + plan.length,
      stopAt: time + plan.length + TAIL,
    };
  });
}

// A recording's peaks are read once, on its first note.
const peaksRead = new WeakMap<AudioBuffer, RecordingPeaks>();
function peaksOf(buffer: AudioBuffer): RecordingPeaks {
  let peaks = peaksRead.get(buffer);
  if (!peaks) {
    const channels = Array.from({ length: buffer.numberOfChannels }, (_, c) =>
      buffer.getChannelData(c),
    );
    peaks = recordingPeaks(channels, buffer.sampleRate);
    peaksRead.set(buffer, peaks);
  }
  return peaks;
}

export function playSample(
  out: VoiceOutput,
  zone: DecodedZone,
  time: number,
  loud: boolean,
  frequency: number,
  decay: number,
  level: number,
): NoteCrest[] {
  const { ctx } = out;
  const { buffer, root } = zone;
  const plan = samplePlan(root, frequency, loud, decay, level, buffer.duration);
  // The decoded buffer is shared by every note of its zone; a source only
  // reads it.
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  source.playbackRate.value = plan.rate;
  const gain = newEnvelope(ctx, plan.peak, time);
  gain.gain.setValueAtTime(plan.peak, time + plan.holdUntil);
  gain.gain.exponentialRampToValueAtTime(QUIET, time + plan.quietAt);
  source.connect(gain).connect(out.master);
  source.start(time);
  source.stop(stopAt(out, time, time + plan.stopAt));
  const crests: NoteCrest[] = [
    {
      start: time,
      peak: plan.peak,
      holdUntil: time + plan.holdUntil,
      quiet: QUIET,
      quietAt: time + plan.quietAt,
      stopAt: time + plan.stopAt,
      source: { peaks: peaksOf(buffer), rate: plan.rate },
    },
  ];
  if (plan.strike)
    crests.push(strike(out, time, plan.strike.loud, plan.strike.level, plan.strike.cutoff));
  return crests;
}
