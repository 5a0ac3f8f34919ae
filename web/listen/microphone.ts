// The microphone, opened on the listening context. Only `{audio: true}`
// is asked for: WebKitGTK refuses any constraint (echo cancellation off,
// say) with an OverconstrainedError, and the detector copes with what the
// capture gives. Why an opening failed is told as the user would put it.
import { CaptureError, type Capture, type ListenFailure } from './listener';

/** The failure a refused `getUserMedia` stands for, by the error's name. */
export function captureFailure(error: unknown): ListenFailure {
  const name = error instanceof Error || error instanceof DOMException ? error.name : '';
  if (name === 'NotFoundError' || name === 'OverconstrainedError') return 'no-microphone';
  if (name === 'NotAllowedError' || name === 'SecurityError') return 'refused';
  return 'failed';
}

export async function openMicrophone(
  ctx: AudioContext,
  media: Pick<MediaDevices, 'getUserMedia'> | undefined = navigator.mediaDevices,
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
  const onEnded = (): void => {
    if (!closed) lost?.('removed');
  };
  for (const track of tracks) track.addEventListener('ended', onEnded);
  return {
    source,
    onLost(handler) {
      lost = handler;
    },
    close() {
      if (closed) return;
      closed = true;
      source.disconnect();
      for (const track of stream.getTracks()) {
        track.removeEventListener('ended', onEnded);
        track.stop();
      }
    },
  };
}
