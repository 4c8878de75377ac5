#pragma once
// Follows the desktop's light or dark choice from the settings portal.

namespace morvane::platform::gtk {

// Reads the choice once and then on every change, without ever blocking the loop: with no
// session bus or no portal nothing changes and the GTK theme decides. The choice becomes GTK's
// dark preference, which the menu bar, the page's prefers-color-scheme and the theme-changed
// page event follow. Call after GTK is initialised; later calls do nothing.
void follow_desktop_appearance();

}  // namespace morvane::platform::gtk
