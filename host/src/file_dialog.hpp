// The desktop's file dialog: GTK's native chooser (the desktop portal's
// where there is one), modal on the window, one at a time per owner. The
// page's files (file_chooser.cpp) and the click tracks it exports
// (sound_export.cpp) both ask through it, and each hears once which file
// the user chose, or that the dialog was closed.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "gobject_ptr.hpp"

namespace zendula {

// One entry of the dialog's list of file kinds.
struct FileFilter {
  std::string name;     // as the dialog shows it
  std::string pattern;  // its glob
};

struct FileDialogRequest {
  std::string title;
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  // For a save: the name the dialog offers; it asks before overwriting.
  std::string suggested_name;
  std::vector<FileFilter> filters;  // in the order listed; none lists every file
};

class FileDialog {
 public:
  // The chosen file's name, or empty when the user closed the dialog.
  using Chosen = std::function<void(const std::string& path)>;

  // The parent outlives this object.
  explicit FileDialog(GtkWindow* parent) : parent_(parent) {}
  // A dialog still up is closed, and its answer never comes.
  ~FileDialog();
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  bool is_open() const { return static_cast<bool>(dialog_); }
  // Shows the dialog, when none is open; `chosen` is called once, after
  // the dialog has gone, so that it may show the next at once.
  void show(const FileDialogRequest& request, Chosen chosen);

 private:
  static void on_response(GtkNativeDialog* dialog, gint response, gpointer self);

  GtkWindow* parent_;
  GObjectPtr<GtkFileChooserNative> dialog_;
  Chosen chosen_;
};

}  // namespace zendula
