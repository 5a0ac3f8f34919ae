// An in-memory storage for the unit tests, which run in Node where there is
// no localStorage. It can be told to fail like a disabled or full storage.
import type { KeyValueStorage } from '../../web/storage/store';

export interface Failures {
  reads?: boolean;
  writes?: boolean;
}

export class MemoryStorage implements KeyValueStorage {
  readonly items = new Map<string, string>();

  constructor(
    initial: Record<string, string> = {},
    private readonly failures: Failures = {},
  ) {
    for (const [key, value] of Object.entries(initial)) this.items.set(key, value);
  }

  getItem(key: string): string | null {
    if (this.failures.reads) throw new DOMException('denied', 'SecurityError');
    return this.items.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    if (this.failures.writes) throw new DOMException('full', 'QuotaExceededError');
    this.items.set(key, String(value));
  }

  removeItem(key: string): void {
    if (this.failures.writes) throw new DOMException('denied', 'SecurityError');
    this.items.delete(key);
  }
}
