#pragma once
// The slim bar below the menu bar that finds text in the page with the engine's find controller:
// type to search, Enter / Shift+Enter for the next / previous match, Esc to close.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvane::platform::gtk {

class FindBar {
 public:
  explicit FindBar(WebKitWebView* web_view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  GtkWidget* widget() const { return bar_; }
  void open();   // shows the bar with its text selected, ready to type
  void close();  // hides it, clears the highlights and gives the keyboard back to the page

 private:
  void search();
  void step(bool backwards);
  void show_count(guint matches);

  WebKitWebView* web_view_;
  WebKitFindController* finder_;
  GtkWidget* bar_;
  GtkWidget* entry_;
  GtkWidget* status_;
};

}  // namespace morvane::platform::gtk
