import { expect, test } from 'vitest';
import {
  INPUT_LATENCY_EVENT,
  listenForInputLatency,
  listenForOutputLatency,
  OUTPUT_LATENCY_EVENT,
} from './output-latency';

test('the host’s figure is taken at start and at every report, and a bad one counts as 0', () => {
  const host = Object.assign(new EventTarget(), { zendulaOutputLatency: 0.053 as unknown });
  const taken: unknown[] = [];
  listenForOutputLatency({ setOutputLatency: (s) => taken.push(s) }, host);
  host.zendulaOutputLatency = 0.18;
  host.dispatchEvent(new Event(OUTPUT_LATENCY_EVENT));
  delete host.zendulaOutputLatency;
  host.dispatchEvent(new Event(OUTPUT_LATENCY_EVENT));
  expect(taken).toEqual([0.053, 0.18, 0]);
});

test('the microphone’s figure the same way, by its own name and event, a bad one 0', () => {
  const host = Object.assign(new EventTarget(), {
    zendulaInputLatency: 0.012 as unknown,
    zendulaOutputLatency: 0.5,
  });
  const taken: number[] = [];
  listenForInputLatency((s) => taken.push(s), host);
  host.dispatchEvent(new Event(OUTPUT_LATENCY_EVENT));
  host.zendulaInputLatency = 0.031;
  host.dispatchEvent(new Event(INPUT_LATENCY_EVENT));
  host.zendulaInputLatency = 'soon';
  host.dispatchEvent(new Event(INPUT_LATENCY_EVENT));
  expect(taken).toEqual([0.012, 0.031, 0]);
});
