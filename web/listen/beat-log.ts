// The beats lately handed out to the voices (a silent bar's too), kept for
// a few seconds so that each strike heard can be matched to one: a strike
// reaches the page a round trip and a block or two after its beat.
import { matchWindow, type Beat } from './strike-match';

/** How long a beat is kept (s): longer than any round trip believed, with room. */
export const KEEP_SECONDS = 4;

export class BeatLog {
  private beats: Beat[] = [];
  // Per ball, the time of its last beat and the interval before it.
  private readonly last = new Map<number, { time: number; interval: number }>();

  record(beat: Beat): void {
    const previous = this.last.get(beat.ball);
    const interval = previous ? beat.time - previous.time : 0;
    this.last.set(beat.ball, {
      time: beat.time,
      interval: interval > 0 ? interval : (previous?.interval ?? 0),
    });
    this.beats.push(beat);
    const before = beat.time - KEEP_SECONDS;
    if (this.beats[0]!.time < before) this.beats = this.beats.filter((b) => b.time >= before);
  }

  /** The beats kept, of every ball or of the chosen ones. */
  recent(balls?: ReadonlySet<number>): readonly Beat[] {
    return balls ? this.beats.filter((b) => balls.has(b.ball)) : this.beats;
  }

  /** Half the shortest interval now sounding among the balls kept (or the chosen ones). */
  window(balls?: ReadonlySet<number>): number {
    const kept = [...this.last].filter(([ball]) => !balls || balls.has(ball));
    return matchWindow(kept.map(([, l]) => l.interval));
  }

  /** A ball stopped or restarted: its old beats no longer count. */
  forgetBall(ball: number): void {
    this.last.delete(ball);
    this.beats = this.beats.filter((b) => b.ball !== ball);
  }

  clear(): void {
    this.beats = [];
    this.last.clear();
  }
}
