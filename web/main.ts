// The page's one script.
import { startApp, startCommandExport } from './app';

// The host opens the page with "?export" for `zendula --export`.
if (new URLSearchParams(location.search).has('export')) startCommandExport();
else startApp();
