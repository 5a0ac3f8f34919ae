// When the sound has begun to run steadily. A new audio context's clock
// does not start with the sound: on a busy start the device's stream opens
// late, the clock stands nearly still meanwhile, and then the sound system
// drops what it had buffered to catch up with real time, and with it
// whatever was to sound there (seen in WebKitGTK over GStreamer: the first
// beats come cut or early). Seen from the page, the audio clock falls
// behind the page's own clock and then jumps back to it. Once the two have
// kept step for a while, the sound runs.

/** How long the audio clock must keep step with the page's clock. */
export const STEADY_SPAN_MS = 250;
/**
 * How far the difference between the two clocks may wander meanwhile, in
 * seconds: the audio clock moves on by whole blocks of up to some 45 ms
 * (2048 frames at 48 kHz), so read at any moment it is up to a block
 * behind. A late start stalls it by a hundred milliseconds and more.
 */
export const STEADY_TOLERANCE = 0.05;

export class SteadyWatch {
  private readonly readings: { ms: number; offset: number }[] = [];

  /**
   * Notes the audio clock reading `audioNow` (seconds) taken at `nowMs` on
   * the page's clock; true once the two clocks have kept step over the
   * whole span up to this reading.
   */
  note(audioNow: number, nowMs: number): boolean {
    const readings = this.readings;
    readings.push({ ms: nowMs, offset: audioNow - nowMs / 1000 });
    // The oldest reading kept is the last one at least a span old.
    while (readings.length > 1 && nowMs - readings[1]!.ms >= STEADY_SPAN_MS) readings.shift();
    if (nowMs - readings[0]!.ms < STEADY_SPAN_MS) return false;
    let low = Infinity;
    let high = -Infinity;
    for (const { offset } of readings) {
      low = Math.min(low, offset);
      high = Math.max(high, offset);
    }
    return high - low <= STEADY_TOLERANCE;
  }
}
