#pragma once
// Messages that page script posts to the "ipc" handler. They come from a web process extension
// (web_extension/frame_messenger.cpp) that reads the posting document's address on the engine's
// side of that document; the view's own address, which moves during redirects, is never used.

#include <webkit2/webkit2.h>

namespace morvane::platform::gtk {

class GtkAppWindow;

// Once per context, before its first web process starts: load the extension from beside the
// executable (the build tree) or from its install folder.
void load_frame_messenger(WebKitWebContext* context);

// Hands the web view's posted messages to the window's client.
void receive_posted_messages(WebKitWebView* web_view, GtkAppWindow& window);

}  // namespace morvane::platform::gtk
