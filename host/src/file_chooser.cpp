/*
 * Takes a file request from the page through the desktop's dialog and back. page_message checks
 * the message, keeps its id and content in pending_ and shows the dialog; finish gets the path,
 * does the reading or writing on the spot and answers under the same id. One pending_ is enough
 * because a request made while a dialog is open is refused.
 */
#include "file_chooser.hpp"

#include <filesystem>
#include <system_error>

#include "gobject_ptr.hpp"
#include "page_message.hpp"

namespace zendula {
void FileChooser::page_message(JSCValue* message) {
  if (message == nullptr || !jsc_value_is_object(message)) return;
  const auto request = file_request(string_property(message, "type"));
  if (!request) return;
  // Without an id no answer could be matched to the request, so it is dropped.
  const auto number = number_property(message, "id");
  if (!number) return;
  const double id = *number;
  if (dialog_.is_open()) {
    // Answered under the new id; pending_ is left alone, as it belongs to the dialog still open.
    reply(id, "failed", "", "reason", "another file dialog is open");
    return;
  }
  const bool save = *request == FileRequest::Save;
  std::string content;
  // Decoded before the dialog is shown, so that the user is not asked where to put content that
  // cannot be written.
  if (save) {
    auto decoded =
        decode_content(string_property(message, "encoding"), string_property(message, "content"));
    if (!decoded) {
      reply(id, "failed", "", "reason", "the page handed over a file it could not encode");
      return;
    }
    content = std::move(*decoded);
  }
  FileDialogRequest shown;
  shown.title = string_property(message, "title");
  shown.action = save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
  if (save) shown.suggested_name = string_property(message, "suggestedName");
  // The kind of file the page names (a MIDI file), else the one the
  // suggested name ends in; then every file.
  FileFilter kind{string_property(message, "filterName"),
                  string_property(message, "filterPattern")};
  // For an open the suggested name is empty, which makes file_kind choose JSON.
  if (kind.pattern.empty()) {
    const FileKind named = file_kind(shown.suggested_name);
    kind = {std::string(named.name), std::string(named.pattern)};
  }
  shown.filters = {std::move(kind), {"*", "*"}};
  // Set before the dialog is shown, because finish reads it.
  pending_ = Pending{id, *request, std::move(content)};
  dialog_.show(shown, [this](const std::string& path) { finish(path); });
}

void FileChooser::finish(const std::string& path) {
  // Taken out first, so that pending_ is already free for another request when the answer goes
  // out.
  const Pending pending = std::move(pending_);
  pending_ = Pending{};
  if (path.empty()) {
    reply(pending.id, "cancelled", "", "", "");
    return;
  }
  GError* raw = nullptr;
  if (pending.request == FileRequest::Save) {
    // Written beside the file and renamed over it: a failure part-way
    // leaves no partial file, and an old file as it was.
    const bool written = g_file_set_contents_full(path.c_str(), pending.content.data(),
                                                  static_cast<gssize>(pending.content.size()),
                                                  G_FILE_SET_CONTENTS_CONSISTENT, 0644, &raw);
    GErrorPtr error(raw);
    if (written)
      reply(pending.id, "saved", path, "", "");
    else
      reply(pending.id, "failed", path, "reason", describe(error));
    return;
  }
  std::error_code failed;
  // A failure here is not answered: the read below fails in its turn and gives the reason, or
  // succeeds and has its bytes checked.
  const auto size = std::filesystem::file_size(path, failed);
  if (!failed) {
    if (auto refusal = size_refusal(size)) {
      reply(pending.id, "failed", path, "reason", *refusal);
      return;
    }
  }
  gchar* contents = nullptr;
  gsize length = 0;
  const bool read = g_file_get_contents(path.c_str(), &contents, &length, &raw);
  // Both results get their owners before the outcome is looked at, so each return below frees
  // them.
  GErrorPtr error(raw);
  GCharPtr owned(contents);
  if (!read) {
    reply(pending.id, "failed", path, "reason", describe(error));
    return;
  }
  // Built with the length, so that a NUL inside the file is found and does not cut the text short.
  const std::string_view bytes(contents, length);
  if (auto refusal = content_refusal(bytes)) {
    reply(pending.id, "failed", path, "reason", *refusal);
    return;
  }
  reply(pending.id, "opened", path, "content", bytes);
}

// Sends one answer to the page; an empty path or key leaves its field out. The views are copied
// because the calls below need strings that end in a NUL.
void FileChooser::reply(double id, std::string_view outcome, std::string_view path,
                        std::string_view key, std::string_view value) {
  if (view_ == nullptr) return;
  const std::string path_text(path);
  const std::string key_text(key);
  const std::string value_text(value);
  GVariantBuilder fields;
  begin_reply(&fields, id, outcome);
  if (!path_text.empty()) add_shown_path(&fields, path_text);
  if (!key_text.empty()) {
    // An error text may not be UTF-8, which a GVariant string must be. The repaired copy is new,
    // and the variant takes it over.
    g_variant_builder_add(&fields, "{sv}", key_text.c_str(),
                          g_variant_new_take_string(g_utf8_make_valid(
                              value_text.data(), static_cast<gssize>(value_text.size()))));
  }
  send_reply(view_, kFileReplyScript, g_variant_builder_end(&fields));
}

}  // namespace zendula
