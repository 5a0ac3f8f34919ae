// The page's files through the desktop: the messages the page posts to ask
// for the desktop's file dialog, the event on which they are answered, and
// the rule for which chosen files are handed to the page at all. The page
// lists the same names once, in web/ui/host-files.ts. GTK's chooser stays
// in the adapter (file_chooser.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zendula {

// What the page asks, by the message's "type".
enum class FileRequest { Save, Open };

inline constexpr std::string_view kFileSaveMessage = "file-save";
inline constexpr std::string_view kFileOpenMessage = "file-open";

// The request a message type names; nullopt for a message of another kind.
std::optional<FileRequest> file_request(std::string_view type);

// The page's script that hands it a reply: its one argument, `reply`, is
// the event's detail (web/ui/host-files.ts, FILE_REPLY_EVENT).
inline constexpr std::string_view kFileReplyScript =
    "window.dispatchEvent(new CustomEvent('zendula-file', {detail: reply}));";

// The kind of file the dialog lists first: what a save's suggested name
// ends in (a practice log goes to CSV), else JSON, the form of every file
// the page reads. The chooser also offers every file.
struct FileKind {
  std::string_view name;     // the filter's name, as the dialog shows it
  std::string_view pattern;  // its glob
};
FileKind file_kind(std::string_view suggested_name);

// No file the page reads (a list of schemes is a few kilobytes) is near
// this; a larger one is refused before it is read into memory.
inline constexpr std::uintmax_t kFileReadLimitBytes = 50u * 1024u * 1024u;

// Why a chosen file is not handed to the page, in the page's words
// ("tooLarge", "notText"), or nullopt when it may be: the page takes text,
// handed across as a string of valid UTF-8 without NULs.
std::optional<std::string_view> size_refusal(std::uintmax_t size);
std::optional<std::string_view> content_refusal(std::string_view bytes);

// What the page hands over to be written: its text as it is, or, with
// "encoding": "base64", a file's bytes (the channel carries text only).
// Nullopt for an encoding not known, or base64 that is not well formed
// (characters outside the alphabet, a length not a multiple of four,
// padding anywhere but at the end): nothing is written then.
std::optional<std::string> decode_content(std::string_view encoding, std::string_view content);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_utf8(std::string_view bytes);

}  // namespace zendula
