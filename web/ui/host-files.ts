// Files through the desktop: the page cannot reach the disk, so it asks the
// host to show the desktop's own file dialog (GTK's native chooser, through
// the portal where there is one) and to write what the page hands it, or
// to read the chosen file and hand its text back (bytes go across as
// base64, as the channel carries text). The messages and their
// replies are listed here once; host/src/file_bridge.hpp lists them on the
// host's side.
import type { HostChannel } from './keep-awake';
import { makeHostRequests } from './host-requests';

/** The page's requests, by their `type`. */
export const FILE_REQUESTS = Object.freeze({ save: 'file-save', open: 'file-open' });
/** The window event on which the host answers, with the reply as its detail. */
export const FILE_REPLY_EVENT = 'zendula-file';

export interface SaveRequest {
  type: typeof FILE_REQUESTS.save;
  id: number;
  /** The name the dialog proposes. */
  suggestedName: string;
  /** The dialog's title, in the page's language. */
  title: string;
  /** The file's text, or its bytes in base64 (`encoding`). */
  content: string;
  encoding?: 'base64';
  /** The kind of file the dialog lists first (a name and a glob); JSON when not given. */
  filterName?: string;
  filterPattern?: string;
}

export interface OpenRequest {
  type: typeof FILE_REQUESTS.open;
  id: number;
  title: string;
}

/**
 * The host's answer: the file written or read, the dialog cancelled, or a
 * failure with why ("tooLarge" and "notText" for a file it would not
 * read, else the system's words).
 */
export type FileReply =
  | { id: number; outcome: 'saved'; path: string }
  | { id: number; outcome: 'opened'; path: string; content: string }
  | { id: number; outcome: 'cancelled' }
  | { id: number; outcome: 'failed'; reason: string };

/** What the page may ask of the host's files. */
export interface HostFiles {
  save(request: Omit<SaveRequest, 'type' | 'id'>): Promise<FileReply>;
  open(request: Omit<OpenRequest, 'type' | 'id'>): Promise<FileReply>;
}

/**
 * Files through this host channel, the replies heard on `events` (the
 * window). Each request waits for its own reply; one dialog at a time is
 * the host's to keep.
 */
export function makeHostFiles(channel: HostChannel, events: EventTarget): HostFiles {
  let nextId = 1;
  const ask = makeHostRequests<FileReply>(channel, events, FILE_REPLY_EVENT);
  return {
    save: (request) => ask({ type: FILE_REQUESTS.save, id: nextId++, ...request }),
    open: (request) => ask({ type: FILE_REQUESTS.open, id: nextId++, ...request }),
  };
}
