// Minimal RIFF WAVE reading and writing for the sample build: 16-bit integer
// and 32-bit float data, any channel count. Chunks other than fmt, data and
// fact are skipped on reading, as a player must.
import { readFileSync, writeFileSync } from 'node:fs';

const FORMAT_PCM = 1;
const FORMAT_FLOAT = 3;
const FORMAT_EXTENSIBLE = 0xfffe;

export function readWav(path) {
  const b = readFileSync(path);
  if (b.toString('ascii', 0, 4) !== 'RIFF' || b.toString('ascii', 8, 12) !== 'WAVE') {
    throw new Error(`${path}: not a RIFF WAVE file`);
  }
  const chunks = [];
  let fmt = null;
  let data = null;
  let fact = null;
  let off = 12;
  while (off + 8 <= b.length) {
    const id = b.toString('ascii', off, off + 4);
    const size = b.readUInt32LE(off + 4);
    const body = b.subarray(off + 8, Math.min(b.length, off + 8 + size));
    chunks.push({ id, offset: off, size });
    if (id === 'fmt ') {
      let format = body.readUInt16LE(0);
      if (format === FORMAT_EXTENSIBLE && body.length >= 26) format = body.readUInt16LE(24);
      fmt = {
        format,
        tag: body.readUInt16LE(0),
        channels: body.readUInt16LE(2),
        rate: body.readUInt32LE(4),
        byteRate: body.readUInt32LE(8),
        blockAlign: body.readUInt16LE(12),
        bits: body.readUInt16LE(14),
        size,
      };
    } else if (id === 'data') {
      data = body;
    } else if (id === 'fact') {
      fact = body.readUInt32LE(0);
    }
    off += 8 + size + (size & 1);
  }
  if (!fmt || !data) throw new Error(`${path}: missing fmt or data chunk`);
  const frames = Math.floor(data.length / fmt.blockAlign);
  const channels = [];
  for (let c = 0; c < fmt.channels; c++) channels.push(new Float32Array(frames));
  for (let i = 0; i < frames; i++) {
    for (let c = 0; c < fmt.channels; c++) {
      const p = i * fmt.blockAlign + c * (fmt.bits / 8);
      let v;
      if (fmt.format === FORMAT_FLOAT && fmt.bits === 32) v = data.readFloatLE(p);
      else if (fmt.format === FORMAT_PCM && fmt.bits === 16) v = data.readInt16LE(p) / 32768;
      else if (fmt.format === FORMAT_PCM && fmt.bits === 24) v = data.readIntLE(p, 3) / 8388608;
      else if (fmt.format === FORMAT_PCM && fmt.bits === 32) v = data.readInt32LE(p) / 2147483648;
      else throw new Error(`${path}: unsupported format ${fmt.format}/${fmt.bits}`);
      channels[c][i] = v;
    }
  }
  return { ...fmt, frames, channels, fact, chunks, fileSize: b.length, dataBytes: data };
}

function chunk(id, body) {
  const head = Buffer.alloc(8);
  head.write(id, 0, 'ascii');
  head.writeUInt32LE(body.length, 4);
  return body.length & 1
    ? Buffer.concat([head, body, Buffer.alloc(1)])
    : Buffer.concat([head, body]);
}

// An INFO list: pairs of four-letter ids (INAM, IART, ICOP, ICMT, ISFT...) and text.
function infoList(info) {
  const parts = [Buffer.from('INFO', 'ascii')];
  for (const [id, text] of info) parts.push(chunk(id, Buffer.from(`${text}\0`, 'latin1')));
  return chunk('LIST', Buffer.concat(parts));
}

// Writes already-encoded sample bytes (interleaved, little-endian) as a WAVE
// file. A float file gets the fmt extension size field and a fact chunk with
// its frame count, as WAVE_FORMAT_IEEE_FLOAT requires.
export function writeWav(path, { float, channels, rate, bits, sampleBytes, info = [] }) {
  const blockAlign = channels * (bits / 8);
  const frames = sampleBytes.length / blockAlign;
  if (!Number.isInteger(frames)) throw new Error('sample bytes are not whole frames');
  const fmt = Buffer.alloc(float ? 18 : 16);
  fmt.writeUInt16LE(float ? FORMAT_FLOAT : FORMAT_PCM, 0);
  fmt.writeUInt16LE(channels, 2);
  fmt.writeUInt32LE(rate, 4);
  fmt.writeUInt32LE(rate * blockAlign, 8);
  fmt.writeUInt16LE(blockAlign, 12);
  fmt.writeUInt16LE(bits, 14);
  const parts = [chunk('fmt ', fmt)];
  if (float) {
    const fact = Buffer.alloc(4);
    fact.writeUInt32LE(frames, 0);
    parts.push(chunk('fact', fact));
  }
  if (info.length) parts.push(infoList(info));
  parts.push(chunk('data', sampleBytes));
  const body = Buffer.concat(parts);
  const riff = Buffer.alloc(12);
  riff.write('RIFF', 0, 'ascii');
  riff.writeUInt32LE(4 + body.length, 4);
  riff.write('WAVE', 8, 'ascii');
  writeFileSync(path, Buffer.concat([riff, body]));
  return frames;
}

// The mean of all channels, for analysis.
export function mono(wav) {
  const out = new Float32Array(wav.frames);
  for (const ch of wav.channels)
    for (let i = 0; i < wav.frames; i++) out[i] += ch[i] / wav.channels.length;
  return out;
}
