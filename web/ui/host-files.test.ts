import { describe, expect, test } from 'vitest';
import { FILE_REPLY_EVENT, makeHostFiles } from './host-files';

const reply = (events: EventTarget, detail: unknown) =>
  events.dispatchEvent(new CustomEvent(FILE_REPLY_EVENT, { detail }));

describe('files through the host', () => {
  test('each request gets its own reply, whatever the order', async () => {
    const sent: unknown[] = [];
    const events = new EventTarget();
    const files = makeHostFiles({ postMessage: (m) => sent.push(m) }, events);
    const saving = files.save({ title: 'Export', suggestedName: 'a.json', content: '{}' });
    const opening = files.open({ title: 'Import' });
    expect(sent).toEqual([
      { type: 'file-save', id: 1, title: 'Export', suggestedName: 'a.json', content: '{}' },
      { type: 'file-open', id: 2, title: 'Import' },
    ]);
    reply(events, { id: 2, outcome: 'opened', path: '/b.json', content: 'text' });
    reply(events, 'not a reply');
    reply(events, { id: 1, outcome: 'saved', path: '/a.json' });
    expect(await opening).toEqual({ id: 2, outcome: 'opened', path: '/b.json', content: 'text' });
    expect(await saving).toEqual({ id: 1, outcome: 'saved', path: '/a.json' });
  });

  test('a host that refuses the message is a failure, not a wait', async () => {
    const files = makeHostFiles(
      {
        postMessage: () => {
          throw new Error('gone');
        },
      },
      new EventTarget(),
    );
    expect(await files.open({ title: 'Import' })).toMatchObject({ outcome: 'failed' });
  });
});
