#pragma once
// Creates a window's WebKitWebView with its settings, scripts, scheme routing and fixed answers.

#include "platform/platform.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace morvane::platform::gtk {

class GtkPlatform;
class GtkAppWindow;

WebKitWebView* create_web_view(GtkPlatform& platform, const WindowSpec& spec, GtkAppWindow& window);

// Once per context: refuses every download.
void prepare_web_context(WebKitWebContext* context);

// Routes a URL scheme of the shared context to the window whose web view asked (once per scheme).
void route_scheme(WebKitWebContext* context, const std::string& scheme);

// Alt+Left/Right, the Back/Forward keys and mouse buttons 8/9 move through the view's history.
void take_history_input(WebKitWebView* web_view);

// Takes every drag over the web view natively and reports it to the window's client.
void take_drags(WebKitWebView* web_view, GtkAppWindow& window);

}  // namespace morvane::platform::gtk
