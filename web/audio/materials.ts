// The synthesised sound of each material, indexed by material (0..11).

export interface Partial {
  ratio: number; // multiple of the note frequency
  level: number; // peak gain before the loudness and chord factors
  decay: number; // seconds from the start to the end of the fade
}

export interface MaterialRow {
  partials: readonly Partial[];
  strikeLevel: number;
  strikeCutoff: number;
  glass?: boolean;
  attack?: number;
}

export const DEFAULT_ATTACK = 0.003;

const p = (ratio: number, level: number, decay: number): Partial => ({ ratio, level, decay });

export const MATERIALS: readonly MaterialRow[] = [
  // 0 Wood
  {
    partials: [p(1, 0.4, 0.18), p(2.75, 0.22, 0.12), p(5.4, 0.1, 0.08)],
    strikeLevel: 0.3,
    strikeCutoff: 1200,
  },
  // 1 Bell
  {
    partials: [p(1, 0.3, 1.2), p(2, 0.16, 0.8), p(2.76, 0.09, 0.5), p(4, 0.05, 0.3)],
    strikeLevel: 0.16,
    strikeCutoff: 2500,
  },
  // 2 Glass: the flag routes it to the glass voice, which has partials of its own
  {
    partials: [
      p(1, 0.22, 0.35),
      p(2, 0.16, 0.3),
      p(3, 0.12, 0.24),
      p(4.5, 0.08, 0.18),
      p(6, 0.05, 0.12),
    ],
    strikeLevel: 0.18,
    strikeCutoff: 3000,
    glass: true,
  },
  // 3 Triangle
  { partials: [p(1, 0.28, 1.6), p(2.76, 0.08, 0.9)], strikeLevel: 0.12, strikeCutoff: 4000 },
  // 4 Deep Bell
  {
    partials: [p(1, 0.34, 1.8), p(2, 0.16, 1.1), p(4, 0.07, 0.5)],
    strikeLevel: 0.16,
    strikeCutoff: 900,
  },
  // 5 Organ
  {
    partials: [
      p(1, 0.3, 0.5),
      p(2, 0.2, 0.5),
      p(3, 0.14, 0.45),
      p(4, 0.1, 0.4),
      p(6, 0.06, 0.35),
      p(8, 0.04, 0.3),
    ],
    strikeLevel: 0.06,
    strikeCutoff: 3000,
    attack: 0.01,
  },
  // 6 Reed
  {
    partials: [p(1, 0.3, 0.4), p(3, 0.14, 0.3), p(5, 0.08, 0.22), p(7, 0.05, 0.16)],
    strikeLevel: 0.05,
    strikeCutoff: 2000,
    attack: 0.02,
  },
  // 7 Strings
  {
    partials: [
      p(1, 0.26, 0.6),
      p(2, 0.16, 0.5),
      p(3, 0.11, 0.4),
      p(4, 0.08, 0.35),
      p(5, 0.06, 0.3),
      p(6, 0.04, 0.25),
    ],
    strikeLevel: 0.04,
    strikeCutoff: 1500,
    attack: 0.06,
  },
  // 8 Marimba
  {
    partials: [p(1, 0.34, 0.35), p(4, 0.12, 0.2), p(10, 0.05, 0.1)],
    strikeLevel: 0.15,
    strikeCutoff: 1500,
    attack: 0.004,
  },
  // 9 Cowbell
  {
    partials: [p(1, 0.3, 0.3), p(2.4, 0.2, 0.25), p(5.4, 0.12, 0.2)],
    strikeLevel: 0.2,
    strikeCutoff: 1500,
    attack: 0.003,
  },
  // 10 Timpani
  {
    partials: [p(1, 0.38, 0.8), p(1.5, 0.12, 0.6), p(2, 0.06, 0.4)],
    strikeLevel: 0.2,
    strikeCutoff: 600,
    attack: 0.004,
  },
  // 11 Gong
  {
    partials: [p(1, 0.34, 2), p(2.02, 0.16, 1.2), p(3, 0.08, 0.8), p(6.16, 0.05, 0.5)],
    strikeLevel: 0.25,
    strikeCutoff: 800,
    attack: 0.004,
  },
];
