// The host measures how long the page's sound waits in the sound server and
// tells the page whenever that changes: it sets `zendulaOutputLatency` (in
// seconds) on the window and raises the event below. The page may start
// after the first report, so the value is also read once at start. Outside
// the host (a plain browser) nothing comes, and the latency stays 0.
import { clampOutputLatency } from './display-clock';
import type { FrameLoop } from './frame-loop';

export const OUTPUT_LATENCY_EVENT = 'zendula-output-latency';

interface HostReports {
  zendulaOutputLatency?: unknown;
}

export function listenForOutputLatency(
  stage: Pick<FrameLoop, 'setOutputLatency'>,
  target: EventTarget & HostReports = window as unknown as EventTarget & HostReports,
): void {
  const read = (): void => stage.setOutputLatency(target.zendulaOutputLatency ?? 0);
  target.addEventListener(OUTPUT_LATENCY_EVENT, read);
  read();
}

// The same for the microphone: how long what it hears waits in the sound
// server before the page gets it, as `zendulaInputLatency` and its event.
export const INPUT_LATENCY_EVENT = 'zendula-input-latency';

interface InputReports {
  zendulaInputLatency?: unknown;
}

export function listenForInputLatency(
  set: (seconds: number) => void,
  target: EventTarget & InputReports = window as unknown as EventTarget & InputReports,
): void {
  const read = (): void => set(clampOutputLatency(target.zendulaInputLatency ?? 0));
  target.addEventListener(INPUT_LATENCY_EVENT, read);
  read();
}
