// The page's polite live region: a screen reader reads out what is put in
// it when it has finished speaking. Only the user's actions put anything
// there; the beats, the frames and the ball info never do.
export interface Announcer {
  say(message: string): void;
}

export function makeAnnouncer(region: HTMLElement | null): Announcer {
  // The same words twice in a row (Up pressed at 300 BPM) are a change the
  // reader would not notice; a trailing no-break space, there every other
  // time, makes them one.
  let odd = false;
  return {
    say(message) {
      if (!region) return;
      odd = !odd;
      region.textContent = odd ? message : message + '\u00a0';
    },
  };
}
