/*
 * Tests media_question, which turns a media permission ask and the asking page's address into a
 * question's text and detail. It gives no question when the ask is to be denied outright.
 */
#include "webview/media_question.hpp"

#include <gtest/gtest.h>

namespace morvane::webview {
namespace {

// Only the origin of this address may appear in the question; its path and query must not.
constexpr std::string_view kPage = "https://chat.example.com/c/1?x=2";

TEST(MediaQuestion, NamesTheDevicesAskedFor) {
  struct Case {
    const char* name;
    MediaAsk ask;
    const char* devices;  // nullptr: denied without asking
  };
  // Microphone with screen is worded as the screen's sound. An empty ask, or screen with camera,
  // gives no question.
  const Case cases[] = {
      {"Camera", {.camera = true}, "your camera"},
      {"Microphone", {.microphone = true}, "your microphone"},
      {"CameraAndMicrophone", {.camera = true, .microphone = true}, "your camera and microphone"},
      {"Screen", {.screen = true}, "your screen"},
      {"ScreenWithSound", {.microphone = true, .screen = true}, "your screen and its sound"},
      {"Nothing", {}, nullptr},
      {"ScreenAndCamera", {.camera = true, .screen = true}, nullptr},
  };
  for (const auto& [name, ask, devices] : cases) {
    const auto question = media_question(ask, kPage);
    if (!devices) {
      EXPECT_FALSE(question) << name;
      continue;
    }
    ASSERT_TRUE(question) << name;
    EXPECT_EQ(question->text, "Allow https://chat.example.com to use " + std::string(devices) + "?") << name;
  }
}

// The engine does not say which frame asked: the question never claims it was the page itself.
TEST(MediaQuestion, SaysAFrameOfAnotherSiteMayBeAsking) {
  const auto question = media_question({.camera = true}, kPage);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->detail,
            "The request comes from the page at https://chat.example.com or from a frame of another site shown inside it.");
}

// A page with no origin to name gets no question, so the camera ask is denied. This covers empty,
// about:blank, data: and unparsable addresses.
TEST(MediaQuestion, WithoutAnOriginToNameTheAskIsDenied) {
  for (const char* page : {"", "about:blank", "data:text/html,x", "not an address"})
    EXPECT_FALSE(media_question({.camera = true}, page)) << page;
}

}  // namespace
}  // namespace morvane::webview
