/*
 * Words the permission question from the devices asked for and the origin of the main-frame page,
 * and words none when either is missing.
 */
#include "webview/media_question.hpp"

#include "content/window_origin.hpp"

namespace morvane::webview {

namespace {

std::optional<std::string_view> devices(const MediaAsk& ask) {
  if (ask.screen) {
    // Screen with camera is the mix that gets no question; screen with microphone reads "your
    // screen and its sound".
    if (ask.camera) return std::nullopt;
    return ask.microphone ? "your screen and its sound" : "your screen";
  }
  if (ask.camera && ask.microphone) return "your camera and microphone";
  if (ask.camera) return "your camera";
  if (ask.microphone) return "your microphone";
  return std::nullopt;
}

}  // namespace

std::optional<MediaQuestion> media_question(const MediaAsk& ask, std::string_view page) {
  const auto what = devices(ask);
  const std::string origin = content::window_origin(page);
  // An origin of "null" names nobody the user could judge, so such an ask gets no question.
  if (!what || origin == "null") return std::nullopt;
  return MediaQuestion{
      "Allow " + origin + " to use " + std::string(*what) + "?",
      "The request comes from the page at " + origin + " or from a frame of another site shown inside it."};
}

}  // namespace morvane::webview
