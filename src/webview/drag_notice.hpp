#pragma once
// What the platform reports about a drag over the web view. Every drag is taken natively, so these
// notices are the only trace of it; each becomes the page event of the same name.

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::webview {

enum class DragKind { Enter, Over, Drop, Leave };

// Pointer position inside the web view in whole points, measured from its top-left corner.
struct DragPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const DragPosition&) const = default;
};

struct DragNotice {
  DragKind kind = DragKind::Enter;
  std::vector<std::string> paths;  // absolute paths of the dragged files, in the system's order
  DragPosition position;           // unused for Leave

  bool operator==(const DragNotice&) const = default;
};

}  // namespace morvane::webview
