#pragma once
// Find in page: the shortcut that opens the find bar and what the bar says about the matches.

#include "app/menu_model.hpp"

#include <optional>
#include <string>

namespace morvane::app {

// Like the menu's shortcuts, it acts only when the page did not take the key.
inline constexpr Shortcut kFindShortcut{.command = true, .key = 'f'};

// Matches are counted up to this many; beyond it the bar says "More than …".
inline constexpr unsigned kMaxCountedMatches = 1000;

// The text next to the search field: empty while nothing is searched, otherwise the number of
// matches of the current text (counting stops after kMaxCountedMatches).
std::string find_status_text(std::optional<unsigned> matches);

}  // namespace morvane::app
