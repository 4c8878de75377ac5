/*
 * Tests check_event_name: a name passes when it holds only letters, digits and '-', '/', ':', '_';
 * this includes the empty name and some names with non-ASCII bytes. Anything else fails with an
 * error ending in the refused name.
 */
#include "webview/event_name.hpp"

#include <gtest/gtest.h>

namespace morvane::webview {
namespace {

TEST(EventName, AcceptsLettersDigitsAndTheFourMarks) {
  for (const char* name : {"bridge://drag-drop", "app_ready", "a/b:c-d_e", "Focus2", "",
                           "\xC3\xA9v\xC3\xA9nement", "__proto__", "\xD9\xA3"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(check_event_name(name).has_value());
  }
}

TEST(EventName, RefusesAnythingElseNamingTheEvent) {
  for (const char* name : {"a b", "a.b", "</script>", "x'y", "x\"y", "a\\b", "tab\there",
                           "line\xE2\x80\xA8sep", "emoji\xF0\x9F\x98\x80", "bad\xFF"}) {
    SCOPED_TRACE(name);
    const auto checked = check_event_name(name);
    // ASSERT returns from the whole test at the first wrongly accepted name, so error() is never
    // read from a successful result.
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(
        checked.error(),
        std::string("only alphanumeric, '-', '/', ':', '_' permitted for event names: ") + name);
  }
}

}  // namespace
}  // namespace morvane::webview
