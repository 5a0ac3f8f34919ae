// The label of the opened set or scheme, shown beside the ball count.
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
