// Tells the desktop host whether to keep the screen from going idle: while
// a ball swings on a running stage (a player practising without touching
// the computer must not see the screen blank). The host adds what only it
// knows: whether its window is shown, and when it closes. In a plain
// browser there is no host, and nothing is told.

/** The page's channel to the host, window.webkit.messageHandlers.zendula. */
export interface HostChannel {
  postMessage(message: unknown): void;
}

export interface IdleMessage {
  type: 'idle';
  swinging: boolean;
  // Shown by the desktop beside the inhibition, in the page's language.
  reason: string;
}

export function hostChannel(win: unknown = globalThis): HostChannel | null {
  const handler = (win as { webkit?: { messageHandlers?: { zendula?: HostChannel } } }).webkit
    ?.messageHandlers?.zendula;
  return handler && typeof handler.postMessage === 'function' ? handler : null;
}

/**
 * A teller that sends the host each change, and nothing when nothing
 * changed (the same state told again in the same words). A host that
 * refuses the message costs the page nothing.
 */
export function makeKeepAwake(
  channel: HostChannel | null,
  reason: () => string,
): (swinging: boolean) => void {
  let last: IdleMessage | null = null;
  return (swinging) => {
    if (!channel) return;
    const message: IdleMessage = { type: 'idle', swinging, reason: reason() };
    if (last && last.swinging === swinging && last.reason === message.reason) return;
    last = message;
    try {
      channel.postMessage(message);
    } catch {
      // Nothing for the page to do about it.
    }
  };
}
