// The desktop's file dialog for the page: on the page's "file-save" it
// shows GTK's native chooser (the desktop portal's where there is one) and
// writes the page's text to the chosen file; on "file-open" it reads the
// chosen file and hands its text back. One dialog at a time; every request
// is answered, with "cancelled" when the user closes the dialog.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "file_bridge.hpp"
#include "gobject_ptr.hpp"

namespace zendula {

class FileChooser {
 public:
  // Both outlive this object.
  FileChooser(GtkWindow* parent, WebKitWebView* view) : parent_(parent), view_(view) {}
  ~FileChooser();
  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;

  // Takes a message the page posted; a message of another kind is ignored.
  void page_message(JSCValue* message);

 private:
  struct Pending {
    double id = 0;
    FileRequest request = FileRequest::Open;
    std::string content;  // what is to be written, for a save
  };

  static void on_response(GtkNativeDialog* dialog, gint response, gpointer self);
  void finish(const std::string& path);
  void reply(double id, std::string_view outcome, std::string_view path, std::string_view key,
             std::string_view value);

  GtkWindow* parent_;
  WebKitWebView* view_;
  GObjectPtr<GtkFileChooserNative> dialog_;
  Pending pending_;
};

}  // namespace zendula
