// The stage's colours: the fixed ones shared by several drawing steps, and
// one colour set per ball material.

export const STAGE_COLORS = Object.freeze({
  backgroundTop: '#12151d',
  backgroundBottom: '#080a0f',
  thread: '#39414f',
  pivotDot: 'rgba(90, 209, 164, 0.35)',
  bubbleTempo: '#e8ecf4',
  bubbleDetail: '#8a93a6',
});

export interface MaterialColors {
  readonly light: string;
  readonly mid: string;
  readonly dark: string;
  readonly highlight: string;
}

const colors = (light: string, mid: string, dark: string, highlight: string): MaterialColors =>
  Object.freeze({ light, mid, dark, highlight });

/** Colour set of each material, indexed by material (0 Wood .. 11 Gong). */
export const MATERIAL_COLORS: readonly MaterialColors[] = Object.freeze([
  colors('#e2b070', '#a86f3c', '#4c2f15', 'rgba(255, 236, 200, 0.65)'), // Wood
  colors('#f7ecb4', '#cda64c', '#78591a', 'rgba(255, 250, 214, 0.85)'), // Bell
  colors('#eef8ff', '#bcdcec', '#6f97ad', 'rgba(255, 255, 255, 0.95)'), // Glass
  colors('#f1f4f9', '#c2ccda', '#66707d', 'rgba(255, 255, 255, 0.9)'), // Triangle
  colors('#c9ae83', '#7f6440', '#33240f', 'rgba(255, 238, 205, 0.6)'), // Deep Bell
  colors('#e9dfcd', '#9a8f7c', '#3f3a33', 'rgba(255, 246, 230, 0.6)'), // Organ
  colors('#dee6d7', '#8f9e86', '#37402f', 'rgba(240, 255, 235, 0.55)'), // Reed
  colors('#e6c79a', '#9a6f3f', '#3a2611', 'rgba(255, 240, 210, 0.6)'), // Strings
  colors('#e8bd7d', '#a4713a', '#4a2c12', 'rgba(255, 236, 200, 0.6)'), // Marimba
  colors('#e0d2a6', '#9c8340', '#463812', 'rgba(255, 246, 200, 0.65)'), // Cowbell
  colors('#d9c4a0', '#8a6a45', '#3c2a17', 'rgba(255, 238, 210, 0.55)'), // Timpani
  colors('#cbb27a', '#8a6f2f', '#3d3110', 'rgba(255, 240, 180, 0.6)'), // Gong
]);

/** Surface detail drawn over a ball's body. */
export type Surface = 'wood' | 'glass' | 'steel' | 'metal';

/** Surface of each material, indexed like MATERIAL_COLORS. */
export const MATERIAL_SURFACES: readonly Surface[] = Object.freeze([
  'wood', // Wood
  'metal', // Bell
  'glass', // Glass
  'steel', // Triangle
  'metal', // Deep Bell
  'metal', // Organ
  'metal', // Reed
  'metal', // Strings
  'metal', // Marimba
  'metal', // Cowbell
  'metal', // Timpani
  'metal', // Gong
]);

// A material index without an entry (out of range, fractional, NaN) looks
// like material 0 in every respect, colours and surface alike.

export function materialColors(material: number): MaterialColors {
  return MATERIAL_COLORS[material] ?? MATERIAL_COLORS[0]!;
}

export function materialSurface(material: number): Surface {
  return MATERIAL_SURFACES[material] ?? MATERIAL_SURFACES[0]!;
}
