// The microphone, opened on the listening context. Only `{audio: true}`
// is asked for: WebKitGTK refuses any constraint (echo cancellation off,
// say) with an OverconstrainedError, and the detector copes with what the
// capture gives. Why an opening failed is told as the user would put it.
import { CaptureError, type Capture, type ListenFailure } from './listener';

/**
 * A track muted this long has stalled: the browser mutes a track whose
 * device delivers nothing. A hiccup of the sound server (a device being
 * reconfigured) mutes it for a moment only, and listening rides through.
 */
export const STALL_SECONDS = 2;

/** The failure a refused `getUserMedia` stands for, by the error's name. */
export function captureFailure(error: unknown): ListenFailure {
  const name = error instanceof Error || error instanceof DOMException ? error.name : '';
  if (name === 'NotFoundError' || name === 'OverconstrainedError') return 'no-microphone';
  if (name === 'NotAllowedError' || name === 'SecurityError') return 'refused';
  return 'failed';
}

export async function openMicrophone(
  ctx: AudioContext,
  // The page's media devices: none outside a secure page.
  media: Pick<MediaDevices, 'getUserMedia'> | undefined,
): Promise<Capture> {
  // A page given no media devices at all has no microphone to offer.
  if (!media) throw new CaptureError('no-microphone');
  let stream: MediaStream;
  try {
    stream = await media.getUserMedia({ audio: true });
  } catch (error) {
    throw new CaptureError(captureFailure(error));
  }
  const tracks = stream.getAudioTracks();
  if (tracks.length === 0) throw new CaptureError('no-microphone');
  const source = ctx.createMediaStreamSource(stream);
  let lost: ((why: 'removed' | 'stalled') => void) | null = null;
  let closed = false;
  let stall: ReturnType<typeof setTimeout> | null = null;
  const stopWaiting = (): void => {
    if (stall !== null) clearTimeout(stall);
    stall = null;
  };
  const onEnded = (): void => {
    if (!closed) lost?.('removed');
  };
  const onMute = (): void => {
    stopWaiting();
    stall = setTimeout(() => {
      stall = null;
      if (!closed) lost?.('stalled');
    }, STALL_SECONDS * 1000);
  };
  const events = [
    ['ended', onEnded],
    ['mute', onMute],
    ['unmute', stopWaiting],
  ] as const;
  for (const track of tracks) {
    for (const [type, handler] of events) track.addEventListener(type, handler);
  }
  // Muted from the start: the device gives nothing yet, and may never.
  if (tracks.every((t) => t.muted)) onMute();
  return {
    source,
    onLost(handler) {
      lost = handler;
    },
    close() {
      if (closed) return;
      closed = true;
      stopWaiting();
      source.disconnect();
      for (const track of tracks) {
        for (const [type, handler] of events) track.removeEventListener(type, handler);
      }
      for (const track of stream.getTracks()) track.stop();
    },
  };
}
