// What the set-name button shows for the label of the opened set or scheme.
import type { SetLabel } from '../storage';
import { text } from '../texts/i18n';
import { findStarterSet } from './starter-sets';

/** The set's name in the current language, the scheme's name, or '' for none. */
export function setLabelName(label: SetLabel | null): string {
  if (!label) return '';
  if (label.type === 'scheme') return label.name;
  const set = findStarterSet(label.id);
  return set ? text(set.nameKey) : '';
}
