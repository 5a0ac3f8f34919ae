// The host measures how long the page's sound waits in the sound server and
// tells the page whenever that changes: it sets `zendulaOutputLatency` (in
// seconds) on the window and raises the event below. The page may start
// after the first report, so the value is also read once at start. Outside
// the host (a plain browser) nothing comes, and the latency stays 0.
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
