import { expect, test } from 'vitest';
import { EXPORT_REPLY_EVENT, makeHostExport, samplesText } from './host-export';

test('an export’s messages each wait for their own answer, a piece handed over as the bytes of its floats', async () => {
  const sent: unknown[] = [];
  const events = new EventTarget();
  const host = makeHostExport({ postMessage: (m) => sent.push(m) }, events);
  const reply = (detail: unknown) =>
    events.dispatchEvent(new CustomEvent(EXPORT_REPLY_EVENT, { detail }));
  const chosen = host.choose({ title: 'Export', suggestedName: 'a.wav', bits: 24 });
  reply({ id: 1, outcome: 'ready', path: '/a.flac', ext: 'flac' });
  expect(await chosen).toEqual({ id: 1, outcome: 'ready', path: '/a.flac', ext: 'flac' });
  const samples = new Float32Array([0.5, -0.5]);
  const written = host.write(1, samples);
  reply('not a reply');
  reply({ id: 1, outcome: 'written', frames: 1 });
  expect(await written).toEqual({ id: 1, outcome: 'written', frames: 1 });
  const cancelled = host.cancel(1);
  reply({ id: 1, outcome: 'cancelled' });
  expect(await cancelled).toEqual({ id: 1, outcome: 'cancelled' });
  expect(sent).toEqual([
    { type: 'export-choose', id: 1, title: 'Export', suggestedName: 'a.wav', bits: 24 },
    { type: 'export-write', id: 1, samples: 'AAAAPwAAAL8=' },
    { type: 'export-cancel', id: 1 },
  ]);
  const refused = makeHostExport(
    {
      postMessage: () => {
        throw new Error('gone');
      },
    },
    events,
  );
  expect((await refused.finish(7)).outcome).toBe('failed');
});

test('a piece’s text is its bytes in base64, whole, across the encoder’s chunks', () => {
  const samples = new Float32Array(30000).map((_, i) => Math.sin(i));
  const text = samplesText(samples);
  const back = Buffer.from(text, 'base64');
  expect(text.includes('=') ? text.indexOf('=') : text.length).toBeGreaterThanOrEqual(
    text.length - 2,
  );
  expect(new Float32Array(back.buffer, back.byteOffset, back.byteLength / 4)).toEqual(samples);
});
