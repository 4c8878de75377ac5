#pragma once
// The question put to the user when a page asks for a camera, a microphone or the screen.

#include <optional>
#include <string>
#include <string_view>

namespace morvane::webview {

struct MediaAsk {
  bool camera = false;
  bool microphone = false;
  bool screen = false;  // display capture
};

struct MediaQuestion {
  std::string text;    // the question, naming who asks and for what
  std::string detail;  // what the user should know before answering
};

// `page` is the document in the main frame. The engine does not say which of its frames asked,
// so the question names the page's origin and says a frame inside it may be the one asking.
// Nothing when the ask cannot be described truthfully (no device, an unusual mix, no origin):
// such a request is denied without asking.
std::optional<MediaQuestion> media_question(const MediaAsk& ask, std::string_view page);

}  // namespace morvane::webview
