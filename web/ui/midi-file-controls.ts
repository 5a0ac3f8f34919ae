// The Scene tab's "Export MIDI…": the scene as a MIDI file of so many bars
// of the lead, saved where the user chooses in the desktop's own file
// dialog. Without a desktop host there is no dialog, and the row stays
// hidden.
import { midiExport } from '../export/midi-export';
import { text, textWith } from '../texts/i18n';
import { byId, setText } from './dom';
import type { HostFiles } from './host-files';
import { toBase64 } from './host-requests';
import type { MidiScene } from './menu-interface';

/** The bars a file may hold, as the field offers them. */
export const MIDI_BARS = Object.freeze({ min: 1, max: 999, initial: 16 });

export function clampMidiBars(value: number): number {
  if (!Number.isFinite(value)) return MIDI_BARS.initial;
  return Math.min(Math.max(Math.round(value), MIDI_BARS.min), MIDI_BARS.max);
}

/**
 * Builds the file and hands it to the host's save dialog; the message to
 * show, or null when there is nothing to say (the dialog cancelled).
 */
export async function exportMidiFile(
  files: HostFiles,
  scene: MidiScene | null,
  bars: number,
): Promise<string | null> {
  if (scene === null) return text('midiFileEmpty');
  let bytes: Uint8Array;
  try {
    bytes = midiExport({ ...scene, bars });
  } catch {
    // A scene on the stage is always a valid one; only a length over the
    // hour can be refused.
    return text('midiFileTooLong');
  }
  const reply = await files.save({
    title: text('exportMidi'),
    suggestedName: 'zendula.mid',
    content: toBase64(bytes),
    encoding: 'base64',
    filterName: 'MIDI',
    filterPattern: '*.mid',
  });
  if (reply.outcome === 'saved') return textWith('midiFileSaved', { bars, path: reply.path });
  if (reply.outcome === 'failed') return textWith('schemeFileUnwritable', { reason: reply.reason });
  return null;
}

export interface MidiFileControls {
  applyTexts(): void;
}

export function wireMidiExport(
  doc: Document,
  files: HostFiles | null,
  scene: () => MidiScene | null,
): MidiFileControls {
  const button = byId<HTMLButtonElement>(doc, 'scene-midi-export');
  const bars = byId<HTMLInputElement>(doc, 'midi-bars');
  const status = byId(doc, 'scene-midi-status');
  const applyTexts = (): void => {
    setText(button, text('exportMidi'));
    setText(byId(doc, 'midi-bars-label'), text('midiBars'));
  };
  if (files && button && bars) {
    const row = byId(doc, 'scene-midi');
    if (row) row.hidden = false;
    bars.min = String(MIDI_BARS.min);
    bars.max = String(MIDI_BARS.max);
    bars.value = String(MIDI_BARS.initial);
    bars.addEventListener('change', () => {
      bars.value = String(clampMidiBars(bars.valueAsNumber));
    });
    // One dialog at a time, as the desktop shows one.
    let busy = false;
    button.addEventListener('click', () => {
      if (busy) return;
      busy = true;
      setText(status, '');
      const count = clampMidiBars(bars.valueAsNumber);
      bars.value = String(count);
      void exportMidiFile(files, scene(), count)
        .then((message) => {
          if (message !== null) setText(status, message);
        })
        .finally(() => {
          busy = false;
        });
    });
  }
  applyTexts();
  return { applyTexts };
}
