// Click tracks through the desktop: the page renders, the host shows the
// save dialog, encodes what it is handed and writes the file. The messages
// and their replies are listed here once; host/src/sound_export.hpp lists
// them on the host's side. A piece is sent only once the last one is
// answered, so neither side holds more than one.
import type { HostChannel } from './keep-awake';
import { makeHostRequests, toBase64 } from './host-requests';

export const EXPORT_REQUESTS = Object.freeze({
  choose: 'export-choose',
  write: 'export-write',
  finish: 'export-finish',
  cancel: 'export-cancel',
  /** A MIDI file, whole at once (from the sheet, and for `zendula --export x.mid`). */
  midi: 'export-midi',
  /** `zendula --export` with random silence: the seed it draws from, told before the pieces. */
  seed: 'export-seed',
});
/** The window event on which the host answers, with the reply as its detail. */
export const EXPORT_REPLY_EVENT = 'zendula-export';

/**
 * The host's answer: the file chosen and opened (`ext` its extension), a
 * piece written (`frames` so far), the file saved, the dialog or the export
 * cancelled, or a failure with why ("unknownFormat" for a name whose
 * extension has no encoder, else the system's words).
 */
export type ExportReply =
  | { id: number; outcome: 'ready'; path: string; ext: string }
  | { id: number; outcome: 'written'; frames: number }
  | { id: number; outcome: 'saved'; path: string; frames: number }
  | { id: number; outcome: 'cancelled' }
  | { id: number; outcome: 'failed'; reason: string; path?: string; ext?: string };

export interface HostExport {
  /** Shows the save dialog; on "ready" the export `id` is open for pieces. */
  choose(request: { title: string; suggestedName: string; bits: 16 | 24 }): Promise<ExportReply>;
  write(id: number, samples: Float32Array<ArrayBuffer>): Promise<ExportReply>;
  finish(id: number): Promise<ExportReply>;
  cancel(id: number): Promise<ExportReply>;
  /** Hands over a MIDI file's bytes whole, and the seconds it plays; "saved" when written. */
  midi(id: number, bytes: Uint8Array, seconds: number): Promise<ExportReply>;
}

/**
 * A piece as the host takes it: the bytes of its floats in base64. The
 * channel to the host carries strings quickly, but a typed array only as
 * an object of numbered fields.
 */
export function samplesText(samples: Float32Array<ArrayBuffer>): string {
  return toBase64(new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength));
}

export function makeHostExport(channel: HostChannel, events: EventTarget): HostExport {
  let nextId = 1;
  const ask = makeHostRequests<ExportReply>(channel, events, EXPORT_REPLY_EVENT);
  return {
    choose: (request) => ask({ type: EXPORT_REQUESTS.choose, id: nextId++, ...request }),
    write: (id, samples) => ask({ type: EXPORT_REQUESTS.write, id, samples: samplesText(samples) }),
    finish: (id) => ask({ type: EXPORT_REQUESTS.finish, id }),
    cancel: (id) => ask({ type: EXPORT_REQUESTS.cancel, id }),
    midi: (id, bytes, seconds) =>
      ask({ type: EXPORT_REQUESTS.midi, id, content: toBase64(bytes), seconds }),
  };
}
