import { describe, expect, test } from 'vitest';
import { hostChannel, makeKeepAwake, type IdleMessage } from './keep-awake';

function recorder() {
  const sent: IdleMessage[] = [];
  return { sent, channel: { postMessage: (m: unknown) => sent.push(m as IdleMessage) } };
}

describe('makeKeepAwake', () => {
  test('tells each change once, in the words of the moment', () => {
    const { sent, channel } = recorder();
    let words = 'A metronome is playing';
    const tell = makeKeepAwake(channel, () => words);
    tell(true);
    tell(true);
    tell(false);
    tell(false);
    tell(true);
    // The language changed while swinging: the host needs the new words.
    words = 'Un metrónomo está sonando';
    tell(true);
    expect(sent).toEqual([
      { type: 'idle', swinging: true, reason: 'A metronome is playing' },
      { type: 'idle', swinging: false, reason: 'A metronome is playing' },
      { type: 'idle', swinging: true, reason: 'A metronome is playing' },
      { type: 'idle', swinging: true, reason: 'Un metrónomo está sonando' },
    ]);
  });

  test('without a host, or with one that throws, the page goes on', () => {
    expect(() => makeKeepAwake(null, () => 'x')(true)).not.toThrow();
    const throwing = {
      postMessage: () => {
        throw new Error('gone');
      },
    };
    expect(() => makeKeepAwake(throwing, () => 'x')(true)).not.toThrow();
  });
});

describe('hostChannel', () => {
  test.each([
    { case: 'a plain browser', win: {}, found: false },
    {
      case: 'another host handler',
      win: { webkit: { messageHandlers: { other: {} } } },
      found: false,
    },
    {
      case: 'a handler without postMessage',
      win: { webkit: { messageHandlers: { zendula: {} } } },
      found: false,
    },
    {
      case: 'the host',
      win: { webkit: { messageHandlers: { zendula: { postMessage: () => {} } } } },
      found: true,
    },
  ])('$case', ({ win, found }) => {
    expect(hostChannel(win) !== null).toBe(found);
  });
});
