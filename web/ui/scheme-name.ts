// The name a scheme is saved under when the name field is left empty.
//
// Counting the stored schemes alone could hand out a name that is still in
// use (with "Scheme 1" and "Scheme 3" stored the count gives "Scheme 3"), and
// saving would then silently replace that scheme. So the number starts at
// the count plus one and moves up past every name already taken.
export function defaultSchemeName(word: string, storedNames: readonly string[]): string {
  const taken = new Set(storedNames);
  let n = storedNames.length + 1;
  while (taken.has(`${word} ${n}`)) n++;
  return `${word} ${n}`;
}

/** The longest name a scheme takes, in UTF-16 units as a field counts; longer is refused as it is typed. */
export const SCHEME_NAME_MAX = 40;

/**
 * The name for keeping both when `name` is taken: "name (2)", or the next
 * free number, the name shortened so that the whole stays within the limit.
 */
export function keepBothName(name: string, storedNames: readonly string[]): string {
  const taken = new Set(storedNames);
  for (let n = 2; ; n++) {
    const suffix = ` (${n})`;
    const base = name.slice(0, SCHEME_NAME_MAX - suffix.length).trimEnd();
    if (!taken.has(base + suffix)) return base + suffix;
  }
}

/** Whether a field's text with `inserted` in place of its selection stays within the limit. */
export function fitsName(value: string, selected: number, inserted: string): boolean {
  return value.length - selected + inserted.length <= SCHEME_NAME_MAX;
}
