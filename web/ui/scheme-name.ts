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
