import { expect, test } from 'vitest';
import { MATERIAL_COLORS, materialColors, materialSurface } from './palette';

test.each([
  // material, surface
  [0, 'wood'],
  [1, 'metal'],
  [2, 'glass'],
  [3, 'steel'],
  [4, 'metal'],
  [11, 'metal'],
])('material %d has a %s surface', (material, surface) => {
  expect(materialSurface(material)).toBe(surface);
});

test.each([12, -1, 1.5, NaN])('material %d has no entry and looks like material 0', (material) => {
  expect(materialColors(material)).toBe(MATERIAL_COLORS[0]);
  expect(materialSurface(material)).toBe('wood');
});
