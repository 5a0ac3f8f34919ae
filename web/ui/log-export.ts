// The Log tab's "Export as CSV…", apart from the page: the log's sessions
// as a CSV file written where the user chooses in the desktop's dialog,
// and the line that says how it went, in the page's language.
import type { LogSession } from '../storage';
import { logCsv } from '../storage/log-csv';
import { text, textWith } from '../texts/i18n';
import type { HostFiles } from './host-files';

/** Writes the sessions to a file; the message to show, or null when cancelled. */
export async function exportLog(
  files: HostFiles,
  sessions: readonly LogSession[],
): Promise<string | null> {
  if (sessions.length === 0) return text('logExportNone');
  const reply = await files.save({
    title: text('logExport'),
    suggestedName: 'zendula-practice-log.csv',
    content: logCsv(sessions),
  });
  if (reply.outcome === 'saved') {
    return textWith('logExported', { count: sessions.length, path: reply.path });
  }
  if (reply.outcome === 'failed') return textWith('schemeFileUnwritable', { reason: reply.reason });
  return null;
}
