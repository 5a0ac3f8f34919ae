// "Export schemes…" and "Import…" of the Schemes tab, apart from the page:
// which schemes go into the file, and what an imported file does to the
// kept schemes, told in a message of the page's language.
import { loadSchemes, replaceSchemes, type Scheme } from '../storage';
import {
  clashingNames,
  mergeSchemes,
  readSchemeFile,
  writeSchemeFile,
  type ClashChoice,
  type SchemeFileProblem,
} from '../storage/scheme-file';
import { text, textWith, type TextKey } from '../texts/i18n';
import type { FileReply, HostFiles } from './host-files';

const PROBLEM_TEXTS: Readonly<Record<SchemeFileProblem, TextKey>> = {
  tooLarge: 'schemeFileTooLarge',
  notSchemeFile: 'schemeFileNotSchemes',
  unknownVersion: 'schemeFileUnknownVersion',
  damaged: 'schemeFileDamaged',
  holdsRoutines: 'schemeFileRoutines',
};

/** Asks the user what to do with a file's scheme whose name is kept already. */
export type AskClash = (name: string) => Promise<ClashChoice>;

/**
 * Merges a file's text into the kept schemes, asking on each clash, and
 * gives the message to show. A file that cannot be taken changes nothing.
 */
export async function importSchemeText(content: string, ask: AskClash): Promise<string> {
  const reading = readSchemeFile(content);
  if (!reading.ok) return text(PROBLEM_TEXTS[reading.problem]);
  const choices = new Map<string, ClashChoice>();
  for (const name of clashingNames(loadSchemes(), reading.schemes))
    choices.set(name, await ask(name));
  // Read again after the questions: the list is stored whole, and another
  // change meanwhile (a scheme deleted in the tab) must not be undone.
  const merge = mergeSchemes(loadSchemes(), reading.schemes, choices);
  if (merge.added > 0) replaceSchemes(merge.schemes);
  return textWith('schemeFileImported', { count: merge.added });
}

/** The message for a host's answer to "open" that brought no text. */
function openFailure(reply: FileReply): string | null {
  if (reply.outcome === 'cancelled') return null;
  if (reply.outcome === 'failed') {
    if (reply.reason === 'tooLarge') return text('schemeFileTooLarge');
    if (reply.reason === 'notText') return text('schemeFileNotSchemes');
    return text('schemeFileUnreadable');
  }
  return null;
}

/** Import…: the desktop's dialog, then the merge. Null: nothing to say (cancelled). */
export async function importSchemes(files: HostFiles, ask: AskClash): Promise<string | null> {
  const reply = await files.open({ title: text('importSchemes') });
  if (reply.outcome !== 'opened') return openFailure(reply);
  return importSchemeText(reply.content, ask);
}

/** Export schemes…: the chosen schemes, in the kept order, to a file the user names. */
export async function exportSchemes(
  files: HostFiles,
  chosen: (scheme: Scheme) => boolean,
  now: number,
): Promise<string | null> {
  const schemes = loadSchemes().filter(chosen);
  if (schemes.length === 0) return text('schemeFileNone');
  const reply = await files.save({
    title: text('exportSchemes'),
    suggestedName: 'zendula-schemes.json',
    content: writeSchemeFile(schemes, now),
  });
  if (reply.outcome === 'saved') {
    return textWith('schemeFileSaved', { count: schemes.length, path: reply.path });
  }
  if (reply.outcome === 'failed') return textWith('schemeFileUnwritable', { reason: reply.reason });
  return null;
}
