// A Standard MIDI File of type 1: one header, then one track chunk per
// track, each a run of events at absolute ticks turned into the file's
// delta times. Only what an export needs: channel notes and programs, and
// the meta events of a tempo map (tempo, time signature, names, end).

/** One event of a track, at an absolute tick. */
export type TrackEvent =
  | { tick: number; kind: 'tempo'; microsPerQuarter: number }
  | { tick: number; kind: 'timeSignature'; beats: number; denominatorPower: number }
  | { tick: number; kind: 'name'; text: string }
  | { tick: number; kind: 'program'; channel: number; program: number }
  | { tick: number; kind: 'noteOn'; channel: number; note: number; velocity: number }
  | { tick: number; kind: 'noteOff'; channel: number; note: number };

export interface SmfTrack {
  events: readonly TrackEvent[];
  /** The track lasts at least to here, though its last event comes earlier. */
  endTick?: number;
}

// At equal ticks a note ends before the next begins (the same key struck
// again must not be cut by its own release), and a track's settings come
// before its first note.
const ORDER: Record<TrackEvent['kind'], number> = {
  name: 0,
  timeSignature: 1,
  tempo: 2,
  program: 3,
  noteOff: 4,
  noteOn: 5,
};

// The largest tempo a file can hold: three bytes of microseconds.
const MAX_TEMPO = 0xffffff;
// Ticks per quarter fit in 15 bits (the top bit would mean SMPTE time).
export const MAX_PPQ = 0x7fff;

class Bytes {
  readonly out: number[] = [];
  u8(v: number): void {
    this.out.push(v & 0xff);
  }
  u16(v: number): void {
    this.u8(v >>> 8);
    this.u8(v);
  }
  u32(v: number): void {
    this.u16(v >>> 16);
    this.u16(v & 0xffff);
  }
  ascii(s: string): void {
    for (const c of s) this.u8(c.charCodeAt(0));
  }
  // A variable-length quantity: seven bits a byte, the high bit on all but the last.
  vlq(v: number): void {
    const groups = [v & 0x7f];
    for (let rest = Math.floor(v / 128); rest > 0; rest = Math.floor(rest / 128)) {
      groups.unshift((rest & 0x7f) | 0x80);
    }
    for (const g of groups) this.u8(g);
  }
  bytes(b: ArrayLike<number>): void {
    for (let i = 0; i < b.length; i++) this.u8(b[i]!);
  }
}

function checkByte(name: string, value: number, max: number): number {
  if (!Number.isInteger(value) || value < 0 || value > max) {
    throw new RangeError(`${name} ${value} is outside 0..${max}`);
  }
  return value;
}

function writeEvent(b: Bytes, e: TrackEvent): void {
  switch (e.kind) {
    case 'tempo': {
      const us = checkByte('tempo', Math.round(e.microsPerQuarter), MAX_TEMPO);
      b.bytes([0xff, 0x51, 3, us >>> 16, (us >>> 8) & 0xff, us & 0xff]);
      return;
    }
    case 'timeSignature':
      // 24 MIDI clocks per metronome click (a quarter), eight 32nds a quarter.
      b.bytes([0xff, 0x58, 4, checkByte('beats', e.beats, 255), e.denominatorPower, 24, 8]);
      return;
    case 'name': {
      const text = new TextEncoder().encode(e.text);
      b.bytes([0xff, 0x03]);
      b.vlq(text.length);
      b.bytes(text);
      return;
    }
    case 'program':
      b.u8(0xc0 | checkByte('channel', e.channel, 15));
      b.u8(checkByte('program', e.program, 127));
      return;
    case 'noteOn':
      b.u8(0x90 | checkByte('channel', e.channel, 15));
      b.u8(checkByte('note', e.note, 127));
      // Velocity 0 would be read as a note off.
      b.u8(checkByte('velocity', e.velocity, 127) || 1);
      return;
    case 'noteOff':
      b.u8(0x80 | checkByte('channel', e.channel, 15));
      b.u8(checkByte('note', e.note, 127));
      b.u8(64);
      return;
  }
}

function writeTrack(b: Bytes, track: SmfTrack): void {
  const events = track.events
    .map((event, index) => ({ event, index }))
    .sort(
      (x, y) =>
        x.event.tick - y.event.tick ||
        ORDER[x.event.kind] - ORDER[y.event.kind] ||
        x.index - y.index,
    );
  const body = new Bytes();
  let last = 0;
  for (const { event } of events) {
    if (!Number.isInteger(event.tick) || event.tick < 0) {
      throw new RangeError(`tick ${event.tick} is not a whole number of at least 0`);
    }
    body.vlq(event.tick - last);
    last = event.tick;
    writeEvent(body, event);
  }
  body.vlq(Math.max(0, Math.round(track.endTick ?? 0) - last));
  body.bytes([0xff, 0x2f, 0]);
  b.ascii('MTrk');
  b.u32(body.out.length);
  b.bytes(body.out);
}

/** The bytes of a type 1 file of these tracks, `ppq` ticks per quarter note. */
export function writeSmf(ppq: number, tracks: readonly SmfTrack[]): Uint8Array {
  checkByte('ticks per quarter', ppq, MAX_PPQ);
  const b = new Bytes();
  b.ascii('MThd');
  b.u32(6);
  b.u16(1);
  b.u16(tracks.length);
  b.u16(ppq);
  for (const track of tracks) writeTrack(b, track);
  return Uint8Array.from(b.out);
}
