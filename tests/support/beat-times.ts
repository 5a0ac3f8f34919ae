// Where a scene's beats fall when it plays so many beats at one tempo, then
// so many at the next (a count-in, a trainer's steps, a routine's items):
// the times worked out by hand, from the first beat, to check a render by.

/** The beats' times from `first`, `beats` at `bpm` for each run in turn; `end` where the next would fall. */
export function beatTimes(
  first: number,
  runs: readonly (readonly [beats: number, bpm: number])[],
): { times: number[]; end: number } {
  const times: number[] = [];
  let t = first;
  for (const [beats, bpm] of runs) {
    for (let k = 0; k < beats; k++, t += 60 / bpm) times.push(t);
  }
  return { times, end: t };
}
