#pragma once
// Creates a window's WebKitWebView with its settings, scripts, scheme routing and fixed answers.

#include "platform/platform.hpp"

#include <webkit2/webkit2.h>

namespace morvane::platform::gtk {

class GtkPlatform;
class GtkAppWindow;

WebKitWebView* create_web_view(GtkPlatform& platform, const WindowSpec& spec, GtkAppWindow& window);

// Routes our URL schemes from the shared web context to the window that asked; once per context.
void register_schemes(WebKitWebContext* context);

// Takes every drag over the web view natively and reports it to the window's client.
void take_drags(WebKitWebView* web_view, GtkAppWindow& window);

}  // namespace morvane::platform::gtk
