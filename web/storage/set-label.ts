// The label of the opened set or scheme, shown beside the ball count.
import { KEYS } from './keys';
import { readJson, removeKey, writeJson } from './store';
import { isRecord } from './values';

/** A starter set by its id, or a saved scheme by its name. */
export type SetLabel = { type: 'builtin'; id: string } | { type: 'scheme'; name: string };

/** A fresh label from a parsed JSON value, or null when it is not one. */
export function sanitizeSetLabel(value: unknown): SetLabel | null {
  if (!isRecord(value)) return null;
  if (value.type === 'builtin' && typeof value.id === 'string') {
    return { type: 'builtin', id: value.id };
  }
  if (value.type === 'scheme' && typeof value.name === 'string') {
    return { type: 'scheme', name: value.name };
  }
  return null;
}

export function loadSetLabel(): SetLabel | null {
  return sanitizeSetLabel(readJson(KEYS.setLabel));
}

/** Stores the label; no label removes the key. */
export function saveSetLabel(label: SetLabel | null): void {
  const clean = sanitizeSetLabel(label);
  if (clean) writeJson(KEYS.setLabel, clean);
  else removeKey(KEYS.setLabel);
}
