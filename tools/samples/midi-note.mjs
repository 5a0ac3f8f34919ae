#!/usr/bin/env node
// Writes a Standard MIDI File that plays one note, for rendering a single
// strike of a sound-font instrument with fluidsynth.
//
// usage: midi-note.mjs OUT.mid BANK PROGRAM CHANNEL KEY VELOCITY HOLD_S LENGTH_S [CC=VALUE,...]
//   BANK, PROGRAM  sound-font preset (bank 128 on channel 9 is the drum kit)
//   CHANNEL        0-based MIDI channel (9 = General MIDI percussion)
//   KEY, VELOCITY  the note
//   HOLD_S         seconds between note-on and note-off
//   LENGTH_S       seconds until the end of the track (at least HOLD_S); the
//                  renderer goes on until the last voice has died away
//   CC=VALUE,...   controller changes sent, in order, after the program change
//                  and before the note (for example an NRPN that offsets a
//                  sound-font generator)
import { writeFileSync } from 'node:fs';

const [out, bank, program, channel, key, velocity, hold, length, controls = ''] =
  process.argv.slice(2);
if (length === undefined) {
  console.error(
    'usage: midi-note.mjs OUT.mid BANK PROGRAM CHANNEL KEY VELOCITY HOLD_S LENGTH_S [CC=VALUE,...]',
  );
  process.exit(2);
}
const ch = Number(channel) & 15;
const division = 480; // ticks per quarter note; at 120 BPM that is 960 ticks a second
const ticks = (s) => Math.round(Number(s) * 960);

function vlq(n) {
  const bytes = [n & 0x7f];
  while ((n >>= 7) > 0) bytes.unshift((n & 0x7f) | 0x80);
  return bytes;
}

const holdTicks = ticks(hold);
const endTicks = Math.max(ticks(length), holdTicks + 1);
const event = (delta, ...bytes) => [...vlq(delta), ...bytes];
const controllers = controls
  .split(',')
  .filter(Boolean)
  .map((pair) => pair.split('=').map(Number));
const track = [
  ...event(0, 0xff, 0x51, 3, 0x07, 0xa1, 0x20), // tempo: 500000 us a quarter note (120 BPM)
  ...event(0, 0xb0 | ch, 0, Number(bank) & 127), // bank select MSB
  ...event(0, 0xb0 | ch, 32, 0), // bank select LSB
  ...event(0, 0xc0 | ch, Number(program) & 127),
  ...controllers.flatMap(([cc, value]) => event(0, 0xb0 | ch, cc & 127, value & 127)),
  ...event(0, 0x90 | ch, Number(key) & 127, Number(velocity) & 127),
  ...event(holdTicks, 0x80 | ch, Number(key) & 127, 0),
  ...event(endTicks - holdTicks, 0xff, 0x2f, 0), // end of track
];
// A format 0 file: its header, then the one track.
const file = Buffer.alloc(22 + track.length);
file.write('MThd', 0, 'ascii');
file.writeUInt32BE(6, 4);
file.writeUInt16BE(0, 8);
file.writeUInt16BE(1, 10);
file.writeUInt16BE(division, 12);
file.write('MTrk', 14, 'ascii');
file.writeUInt32BE(track.length, 18);
Buffer.from(track).copy(file, 22);
writeFileSync(out, file);
