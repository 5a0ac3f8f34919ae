/*
 * Shows one native file dialog at a time and hands the chosen path to a callback. show keeps the
 * dialog and the callback until on_response clears both and calls back; destroying the object
 * drops them without a call.
 */
#include "file_dialog.hpp"

#include <utility>

namespace zendula {

FileDialog::~FileDialog() {
  if (dialog_) {
    // Disconnected first, so that closing the dialog cannot call back into an object being
    // destroyed.
    g_signal_handlers_disconnect_by_data(dialog_.get(), this);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog_.get()));
  }
}

void FileDialog::show(const FileDialogRequest& request, Chosen chosen) {
  // A second request is dropped and its callback not called, so callers ask is_open first.
  if (dialog_) return;
  dialog_ = adopt(gtk_file_chooser_native_new(request.title.c_str(), parent_, request.action,
                                              nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_.get());
  if (request.action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
  }
  for (const FileFilter& filter : request.filters) {
    GtkFileFilter* entry = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(entry, filter.name.c_str());
    gtk_file_filter_add_pattern(entry, filter.pattern.c_str());
    gtk_file_chooser_add_filter(chooser, entry);
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog_.get()), TRUE);
  chosen_ = std::move(chosen);
  g_signal_connect(dialog_.get(), "response", G_CALLBACK(&FileDialog::on_response), this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog_.get()));
}

void FileDialog::on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* self = static_cast<FileDialog*>(data);
  std::string path;
  // Any other response leaves the path empty, which means cancelled; so does a choice without a
  // local path.
  if (response == GTK_RESPONSE_ACCEPT) {
    GCharPtr name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (name) path = name.get();
  }
  // The dialog goes first, so that the answer may ask for the next at once.
  auto done = std::move(self->dialog_);
  // done keeps the dialog alive until this handler, called by its own signal, returns.
  g_signal_handlers_disconnect_by_data(done.get(), self);
  // Emptied before the call, so that a show made from inside the callback can store its own.
  const Chosen chosen = std::exchange(self->chosen_, nullptr);
  if (chosen) chosen(path);
}

}  // namespace zendula
