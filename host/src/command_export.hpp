// `zendula --export`: a click track rendered without showing a window and
// without a sound device. The page runs in a web view inside an offscreen
// window, on the same website data as the program's window, so it reads
// the user's stored scene, schemes and settings (the web engine's storage
// is shared between its processes, and this works while Zendula is open:
// this mode never claims the single instance's name). The page renders and
// hands the pieces over as in an export from the sheet; this side writes
// them to the file given, prints its path and length, and ends. For a
// name ending in .mid the page makes the MIDI file of the same scene and
// hands it over whole; it is written as the others, with no partial file.
#pragma once

#include "app_context.hpp"
#include "command_line.hpp"

namespace zendula {

// Exit status: 0 written, 1 a failure (told in one line on stderr). The
// toolkit is initialised already.
int run_command_export(const AppContext& context, const ExportCommand& command);

}  // namespace zendula
