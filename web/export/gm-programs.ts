// Each instrument of the app as General MIDI plays it, indexed by material
// (0 Wood … 11 Gong; the order of web/audio/materials.ts). A pitched one is
// a program (0-based, as the file holds it) on a channel of its own ball;
// one that General MIDI keeps only among its drums goes to channel 10
// (index 9) as a drum note, and there its tone cannot be kept: a wood block
// still tells high from low.
export type GmVoice =
  | { kind: 'program'; program: number }
  | {
      kind: 'drum';
      // The drum note of the tones below `highFrom`, and of those from it.
      low: number;
      high: number;
      highFrom: number;
    };

/** The channel General MIDI keeps for drums (channel 10, counted from 0). */
export const DRUM_CHANNEL = 9;

const program = (p: number): GmVoice => ({ kind: 'program', program: p });
const drum = (note: number, low = note, highFrom = 0): GmVoice => ({
  kind: 'drum',
  low,
  high: note,
  highFrom,
});

export const GM_VOICES: readonly GmVoice[] = Object.freeze([
  drum(76, 77, 13), // Wood: Hi Wood Block, Low Wood Block below the middle tone
  program(14), // Bell: Tubular Bells
  program(98), // Glass: FX 3 (crystal)
  drum(81), // Triangle: Open Triangle
  program(14), // Deep Bell: Tubular Bells (General MIDI has one bell)
  program(19), // Organ: Church Organ
  program(20), // Reed: Reed Organ
  program(45), // Strings: Pizzicato Strings (a strike, as the app's strings)
  program(12), // Marimba
  drum(56), // Cowbell
  program(47), // Timpani
  drum(52), // Gong: Chinese Cymbal, the drum set's nearest to a gong
]);

/** The count-in's two clicks: the bar's first count, then the others. */
export const COUNT_NOTES = Object.freeze({ first: 34, other: 33 }); // Metronome Bell, Click

/** How an instrument plays in the file; an index out of range plays as Wood. */
export function gmVoice(material: number): GmVoice {
  return GM_VOICES[material] ?? GM_VOICES[0]!;
}
