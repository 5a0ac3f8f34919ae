// Opening the microphone with a stand-in media device: why a refusal is
// said as it is, and when an open microphone counts as lost.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { captureFailure, openMicrophone, STALL_SECONDS } from './microphone';
import { CaptureError } from './listener';

class FakeTrack extends EventTarget {
  readyState = 'live';
  muted = false;
  stop(): void {
    this.readyState = 'ended';
  }
}

const named = (name: string) => Object.assign(new Error(name), { name });

function device(tracks: FakeTrack[] | Error) {
  const asked: unknown[] = [];
  const media = {
    getUserMedia: async (constraints: unknown) => {
      asked.push(constraints);
      if (tracks instanceof Error) throw tracks;
      return { getAudioTracks: () => tracks, getTracks: () => tracks } as unknown as MediaStream;
    },
  };
  const ctx = {
    createMediaStreamSource: () => ({ disconnect: () => {} }),
  } as unknown as AudioContext;
  return { media, ctx, asked };
}

describe('a microphone that cannot be opened', () => {
  test.each([
    ['NotFoundError', 'no-microphone'],
    ['OverconstrainedError', 'no-microphone'],
    ['NotAllowedError', 'refused'],
    ['SecurityError', 'refused'],
    ['NotReadableError', 'failed'],
    ['AbortError', 'failed'],
  ])('%s is told as %s', (name, why) => {
    expect(captureFailure(named(name))).toBe(why);
  });

  test('no media devices at all, or a stream without sound, is no microphone', async () => {
    const { ctx } = device([]);
    await expect(openMicrophone(ctx, undefined)).rejects.toEqual(new CaptureError('no-microphone'));
    const empty = device([]);
    await expect(openMicrophone(empty.ctx, empty.media)).rejects.toEqual(
      new CaptureError('no-microphone'),
    );
  });

  test('a refusal rejects with its reason, having asked for audio alone', async () => {
    const { media, ctx, asked } = device(named('NotAllowedError'));
    await expect(openMicrophone(ctx, media)).rejects.toEqual(new CaptureError('refused'));
    expect(asked).toEqual([{ audio: true }]);
  });
});

describe('an open microphone', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function opened() {
    const track = new FakeTrack();
    const { media, ctx } = device([track]);
    const capture = await openMicrophone(ctx, media);
    const lost: string[] = [];
    capture.onLost((why) => lost.push(why));
    return { track, capture, lost };
  }

  test('is lost when its device goes away', async () => {
    const { track, lost } = await opened();
    track.dispatchEvent(new Event('ended'));
    expect(lost).toEqual(['removed']);
  });

  test(`has stalled once muted for ${STALL_SECONDS} s, not after a moment's mute`, async () => {
    const { track, lost } = await opened();
    track.dispatchEvent(new Event('mute'));
    vi.advanceTimersByTime(STALL_SECONDS * 1000 - 100);
    track.dispatchEvent(new Event('unmute'));
    vi.advanceTimersByTime(STALL_SECONDS * 1000);
    expect(lost).toEqual([]);
    track.dispatchEvent(new Event('mute'));
    vi.advanceTimersByTime(STALL_SECONDS * 1000);
    expect(lost).toEqual(['stalled']);
  });

  test('closed, it stops its tracks and is told nothing more', async () => {
    const { track, capture, lost } = await opened();
    track.dispatchEvent(new Event('mute'));
    capture.close();
    expect(track.readyState).toBe('ended');
    track.dispatchEvent(new Event('ended'));
    vi.advanceTimersByTime(STALL_SECONDS * 1000);
    expect(lost).toEqual([]);
  });
});
