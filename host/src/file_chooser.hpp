// The page's files through the desktop: on the page's "file-save" it asks
// the desktop's file dialog (file_dialog.hpp) where, and writes the page's
// text to the chosen file; on "file-open" it reads the chosen file and
// hands its text back. One dialog at a time; every request is answered,
// with "cancelled" when the user closes the dialog.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "file_bridge.hpp"
#include "file_dialog.hpp"

namespace zendula {

class FileChooser {
 public:
  // Both outlive this object.
  FileChooser(GtkWindow* parent, WebKitWebView* view) : view_(view), dialog_(parent) {}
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

  void finish(const std::string& path);
  void reply(double id, std::string_view outcome, std::string_view path, std::string_view key,
             std::string_view value);

  WebKitWebView* view_;
  Pending pending_;
  // Last, so that it goes first: no answer reaches a half-gone chooser.
  FileDialog dialog_;
};

}  // namespace zendula
