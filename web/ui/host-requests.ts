// Requests to the desktop host that each wait for their own reply: the page
// posts a message with an id on the host channel, and the host answers on a
// window event with the same id. A host that refuses the message is a
// failure at once, never a wait. The channel carries text, so bytes go
// across as base64.
import type { HostChannel } from './keep-awake';

/** What every reply carries: the id of its request and how it went. */
export interface HostReply {
  id: number;
  outcome: string;
}

/** The reply to a request the host would not take. */
export interface RefusedReply {
  id: number;
  outcome: 'failed';
  reason: string;
}

function isReply(value: unknown): value is HostReply {
  const v = value as { id?: unknown; outcome?: unknown } | null;
  return (
    typeof v === 'object' && v !== null && typeof v.id === 'number' && typeof v.outcome === 'string'
  );
}

/**
 * Asks through `channel`, the replies heard as `replyEvent` on `events`
 * (the window). Each request waits for the reply with its id; a reply that
 * is not one, or that no request waits for, is passed over.
 */
export function makeHostRequests<Reply extends HostReply>(
  channel: HostChannel,
  events: EventTarget,
  replyEvent: string,
): (
  message: { type: string; id: number } & Record<string, unknown>,
) => Promise<Reply | RefusedReply> {
  const waiting = new Map<number, (reply: Reply | RefusedReply) => void>();
  events.addEventListener(replyEvent, (event) => {
    const reply = (event as CustomEvent<unknown>).detail;
    if (!isReply(reply)) return;
    const settle = waiting.get(reply.id);
    waiting.delete(reply.id);
    settle?.(reply as Reply);
  });
  return (message) =>
    new Promise<Reply | RefusedReply>((resolve) => {
      waiting.set(message.id, resolve);
      try {
        channel.postMessage(message);
      } catch (error) {
        waiting.delete(message.id);
        resolve({ id: message.id, outcome: 'failed', reason: String(error) });
      }
    });
}

// A multiple of 3: each chunk's text has no padding, so the texts join
// into the text of the whole; and no call gets a whole file's bytes as
// its arguments, which would overflow the stack.
const BASE64_CHUNK = 0x6000;

/** Bytes as base64, for the host channel. */
export function toBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += BASE64_CHUNK) {
    parts.push(btoa(String.fromCharCode(...bytes.subarray(i, i + BASE64_CHUNK))));
  }
  return parts.join('');
}
