// The voice router: a beat becomes its notes (click.ts, by the accent
// mode), and each note goes to the voice that plays it: the instrument's
// recording, the glass voice or the synthesised row (routing.ts has the
// rule). It owns the strike noise and the voices' output, and the wait of a
// note for a recording still being decoded. It tells the mixer how loud
// each beat's notes can be (their crests) as it builds them.
import { clampMaterial } from './clamps';
import { expandClick } from './click';
import type { NoteCrest } from './crest';
import { createNoise } from './noise';
import { type DecodedZone, type ZoneBank, within } from './recordings/zone-bank';
import { chooseVoice } from './routing';
import type { AccentMode, ToneRecord } from './types';
import * as voices from './voices';

/**
 * How long, in seconds past its time, a note waits for its recording to be
 * decoded before it sounds through the synthesised row instead. Decoding
 * ahead makes the wait rare (a material is decoded when it is chosen or put
 * on the stage), so it is met only when a ball starts at the moment its
 * instrument is first wanted: a set or scheme opened, or the page started
 * on a stored scene. A first beat a little late is better than one in
 * another instrument's voice; past this bound, lateness would be heard as a
 * stumble, and a machine that slow is better served by the stand-in.
 */
export const DECODE_WAIT = 0.3;

export class VoiceRouter implements voices.VoiceOutput {
  readonly noise: AudioBuffer;
  private accentMode: AccentMode = 'soft';
  private disposed = false;

  constructor(
    readonly ctx: BaseAudioContext,
    // Where the voices end unless told otherwise: the mixer's master gain.
    readonly master: AudioNode,
    private readonly zones: ZoneBank,
    // Source of the strike noise; fixed to reproduce a render exactly.
    private readonly random: () => number,
    // Told of the notes that will sound into `out`, a beat's together.
    private readonly expect: (out: AudioNode, crests: readonly NoteCrest[]) => void = () => {},
    // An offline render's end: every voice stops by then (voices.ts).
    readonly stopBy?: number,
  ) {
    this.noise = this.createNoise();
  }

  get accent(): AccentMode {
    return this.accentMode;
  }

  setAccent(mode: AccentMode): void {
    this.accentMode = mode;
  }

  click(
    time: number,
    accented: boolean,
    tone: ToneRecord,
    decay: number,
    out: AudioNode = this.master,
  ): void {
    // A beat whose time has passed (a timer held up while the page starts,
    // the first beat of a ball started at once) sounds now, and whole: left
    // at its own time, its envelope would already be part-way through and
    // the click would start loud, its attack cut.
    const start = Math.max(time, this.ctx.currentTime);
    if (tone.voice === 'count') {
      this.expect(out, voices.playCount(this.output(out), start, accented));
      return;
    }
    const crests: NoteCrest[] = [];
    for (const note of expandClick(accented, tone, this.accentMode)) {
      const m = clampMaterial(tone.material);
      crests.push(...this.route(start, note.loud, m, note.frequency, decay, note.level, out, true));
    }
    this.expect(out, crests);
  }

  playVoice(
    time: number,
    loud: boolean,
    material: number,
    frequency: number,
    decay: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    this.expect(
      out,
      this.route(time, loud, clampMaterial(material), frequency, decay, level, out, true),
    );
  }

  // A note whose recording is still being decoded waits for it, at most
  // DECODE_WAIT past its time, and then sounds at once: the recording if it
  // came, else the synthesised row. Returns the crests of what it built
  // now; a note that waits tells its own when it sounds.
  private route(
    time: number,
    loud: boolean,
    m: number,
    frequency: number,
    decay: number,
    level: number,
    out: AudioNode,
    mayWait: boolean,
  ): NoteCrest[] {
    const pick = this.zones.pick(m, frequency);
    if (pick.kind === 'decoding' && mayWait) {
      const wait = (time + DECODE_WAIT - this.ctx.currentTime) * 1000;
      void within(pick.tried, wait).then(() => {
        if (this.disposed) return;
        const start = Math.max(time, this.ctx.currentTime);
        this.expect(out, this.route(start, loud, m, frequency, decay, level, out, false));
      });
      return [];
    }
    const to = this.output(out);
    switch (chooseVoice(m, pick.kind === 'sample')) {
      case 'sample':
        return pick.kind === 'sample'
          ? voices.playSample(to, pick.zone, time, loud, frequency, decay, level)
          : [];
      case 'glass':
        return voices.playGlass(to, time, loud, frequency, decay, level);
      case 'synth':
        return voices.playSynth(to, time, loud, m, frequency, level);
    }
  }

  playSample(
    zone: DecodedZone,
    time: number,
    loud: boolean,
    frequency: number,
    decay: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    this.expect(
      out,
      voices.playSample(this.output(out), zone, time, loud, frequency, decay, level),
    );
  }

  playGlass(
    time: number,
    loud: boolean,
    frequency: number,
    decay: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    this.expect(out, voices.playGlass(this.output(out), time, loud, frequency, decay, level));
  }

  playSynth(
    time: number,
    loud: boolean,
    material: number,
    frequency: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    this.expect(out, voices.playSynth(this.output(out), time, loud, material, frequency, level));
  }

  ring(time: number, frequency: number, peak: number, decay: number, attack: number): void {
    this.expect(this.master, [voices.ring(this, time, frequency, peak, decay, attack)]);
  }

  strike(time: number, loud: boolean, level: number, cutoff: number): void {
    this.expect(this.master, [voices.strike(this, time, loud, level, cutoff)]);
  }

  createNoise(): AudioBuffer {
    return createNoise(this.ctx, this.random);
  }

  // A note still waiting for its recording is dropped.
  dispose(): void {
    this.disposed = true;
  }

  // The voices end in `out`: the master gain, or a beat's own bus.
  private output(out: AudioNode): voices.VoiceOutput {
    return out === this.master
      ? this
      : { ctx: this.ctx, master: out, noise: this.noise, stopBy: this.stopBy };
  }
}
