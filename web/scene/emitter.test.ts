import { expect, test } from 'vitest';
import { Emitter } from './emitter';

interface Events {
  a: number;
  b: string;
}

test('each listener hears its own type, in the order added, until it unsubscribes', () => {
  const emitter = new Emitter<Events>();
  const heard: string[] = [];
  const offA = emitter.on('a', (n) => heard.push(`a1:${n}`));
  emitter.on('a', (n) => heard.push(`a2:${n}`));
  emitter.on('b', (s) => heard.push(`b:${s}`));
  emitter.emit('a', 1);
  emitter.emit('b', 'x');
  offA();
  offA(); // a second call changes nothing
  emitter.emit('a', 2);
  expect(heard).toEqual(['a1:1', 'a2:1', 'b:x', 'a2:2']);
});

test('a listener added or removed while an event is told takes effect from the next event', () => {
  const emitter = new Emitter<Events>();
  const heard: string[] = [];
  let offLate: (() => void) | null = null;
  const offFirst = emitter.on('a', (n) => {
    heard.push(`first:${n}`);
    offFirst();
    offLate = emitter.on('a', (m) => heard.push(`late:${m}`));
  });
  emitter.emit('a', 1);
  emitter.emit('a', 2);
  offLate!();
  emitter.emit('a', 3);
  expect(heard).toEqual(['first:1', 'late:2']);
});
