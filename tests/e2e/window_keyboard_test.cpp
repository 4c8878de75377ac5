// The window as a user meets it: the page's own area, keys that reach the page before any
// shortcut, the menu's editing actions, and find in page.
#include "app_driver.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace morvane::e2e {
namespace {

// A page that records every Ctrl key it sees and cancels the ones listed in `cancel`.
constexpr const char* kKeyPage = R"(<!DOCTYPE html>
<input id=a value='hello world'><input id=b value=''>
<p id=p1>apple pie</p><p id=p2>banana</p><p id=p3>apple tart</p><p id=p4>APPLE juice</p>
<script>
window.seen = [];
window.cancel = new Set();
addEventListener('keydown', (event) => {
  if (!event.ctrlKey || event.key === 'Control' || event.key === 'Shift') return;
  const key = (event.shiftKey ? 'shift+' : '') + event.key.toLowerCase();
  seen.push(key);
  if (cancel.has(key)) event.preventDefault();
});
</script>)";

// Searches the window's whole widget tree depth-first for a menu item whose label equals `label`
// exactly, and returns nullptr when none does. If several items share the label, the last one
// visited wins because `found` is overwritten.
GtkWidget* menu_item(AppDriver& app, const std::string& label) {
  GtkWidget* found = nullptr;
  // The visitor is a std::function so it can call itself, and so its address can travel through
  // gtk_container_foreach's gpointer, which a capturing lambda cannot be turned into.
  std::function<void(GtkWidget*)> visit = [&](GtkWidget* widget) {
    if (GTK_IS_MENU_ITEM(widget)) {
      if (g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(widget)), label.c_str()) == 0) found = widget;
      // A submenu is reached through gtk_menu_item_get_submenu rather than as a container child,
      // so it has to be visited explicitly.
      if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) visit(submenu);
    }
    if (GTK_IS_CONTAINER(widget))
      gtk_container_foreach(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer visit) {
        (*static_cast<std::function<void(GtkWidget*)>*>(visit))(child);
      }, &visit);
  };
  // The search starts at the top-level window, so both the menu bar and every menu hanging from it
  // are covered.
  visit(GTK_WIDGET(app.gtk_window()));
  return found;
}

// The page's area is what the page reports as innerWidth and innerHeight, not the outer window
// size.
TEST(Window, ThePageAreaIs1280By860AndNeverSmallerThan420By600) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service"});
  // run_app runs the lambda against a live app and returns its exit status, which each test checks
  // once the app has ended.
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    EXPECT_EQ(app.wait_js("return [innerWidth, innerHeight];", "[1280,860]"), "[1280,860]");

    // The menu bar comes on top of the page's area, and the whole window is centred.
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(app.gtk_window(), &width, &height);
    EXPECT_EQ(width, 1280);
    // The window is taller than the page area by the menu bar's height, which later steps reuse as
    // `height - 860`.
    EXPECT_GT(height, 860);
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(app.gtk_window())), &x, &y);
    // The checks assume a 1920 by 1080 screen, so a 1280-wide window is expected at x = 320.
    EXPECT_EQ(x, (1920 - width) / 2);
    EXPECT_EQ(y, (1080 - height) / 2);

    // The window is asked to be far smaller than allowed, and the page area is expected to stop at
    // 420 by 600.
    gtk_window_resize(app.gtk_window(), 200, 200);  // far below the minimum
    EXPECT_EQ(app.wait_js("return [innerWidth, innerHeight];", "[420,600]"), "[420,600]");
    gtk_window_resize(app.gtk_window(), 900, 700);
    // With the menu bar taking, say, 30 pixels, a 700-high window leaves 670 for the page, so the
    // expected string is "[900,670]".
    EXPECT_EQ(app.wait_js("return [innerWidth, innerHeight];", "[900," + std::to_string(700 - (height - 860)) + "]"),
              "[900," + std::to_string(700 - (height - 860)) + "]");
  });
  EXPECT_EQ(status, 0);
}

// Every shortcut's key reaches the page first; a page that cancels the keys keeps all of them
// from acting: the text stays, the window stays open, the find bar stays closed.
TEST(Keyboard, ThePageSeesEveryShortcutFirstAndCancellingStopsIt) {
  TestServer service;
  service.page("/", {200, "text/html", kKeyPage});
  // These are the Ctrl shortcuts under test; each one is both cancelled by the page and expected
  // back in `seen`, in this order.
  const std::vector<std::string> keys = {"a", "c", "x", "v", "z", "shift+z", "h", "m", "w", "f"};
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // This builds `cancel = new Set(['a','c',…,'f',]);`. The trailing comma is legal in a
    // JavaScript array literal.
    std::string cancel = "cancel = new Set([";
    for (const auto& key : keys) cancel += "'" + key + "',";
    // Field a is focused so that an uncancelled Cut or Paste would visibly change one of the
    // fields.
    app.js(cancel + "]); document.getElementById('a').focus(); return true;");
    for (const auto& key : keys) app.keys("ctrl+" + key);

    std::string expected = "[";
    // The first key is written without a leading comma. This gives `["a","c",…,"f"]`, the same
    // JSON the page returns for `seen`.
    for (const auto& key : keys) expected += (expected.size() > 1 ? ",\"" : "\"") + key + "\"";
    expected += "]";
    EXPECT_EQ(app.wait_js("return seen;", expected), expected);
    EXPECT_EQ(app.js("return document.getElementById('a').value;"), "\"hello world\"");  // no Cut
    EXPECT_EQ(app.js("return document.getElementById('b').value;"), "\"\"");  // no Paste
    EXPECT_FALSE(app.app().exiting());                                      // no Close Window
    // The find bar is looked up by name; its search mode being off means Ctrl+F did not open it.
    EXPECT_FALSE(gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(find_widget(GTK_WIDGET(app.gtk_window()), "find-bar"))));
  });
  EXPECT_EQ(status, 0);
}

struct SelectAllCase {
  const char* name;
  bool page_cancels;
  const char* selection_after;
};

// Lets gtest print a row by its name instead of the struct's raw bytes.
void PrintTo(const SelectAllCase& row, std::ostream* out) { *out << row.name; }

class SelectAll : public testing::TestWithParam<SelectAllCase> {};

TEST_P(SelectAll, ActsOnlyWhenThePageLeavesTheKey) {
  TestServer service;
  service.page("/", {200, "text/html", kKeyPage});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // Field a's selection is set to 2..5 so that a real Select All shows up as a change to 0..11,
    // the length of "hello world".
    app.js(std::string(GetParam().page_cancels ? "cancel.add('a');" : "") +
           "const a = document.getElementById('a'); a.focus(); a.setSelectionRange(2, 5); return true;");
    app.keys("ctrl+a");
    // The page records the key whether or not it cancels it, so `seen` is the same in both rows.
    EXPECT_EQ(app.js("return seen;"), "[\"a\"]");
    EXPECT_EQ(app.js("const a = document.getElementById('a'); return [a.selectionStart, a.selectionEnd];"),
              GetParam().selection_after);
  });
  EXPECT_EQ(status, 0);
}

// Each row's name becomes its test name suffix, so names must stay unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Keyboard, SelectAll,
                         testing::Values(SelectAllCase{"PageCancelsKeepsItsSelection", true, "[2,5]"},
                                         SelectAllCase{"PageLeavesItSelectsEverything", false, "[0,11]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Keyboard, QuitActsEvenWhenThePageCancelsTheKey) {
  TestServer service;
  service.page("/", {200, "text/html", kKeyPage});
  // The result is kept outside the lambda so it is checked after the app has finished.
  bool ended = false;
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    app.js("cancel.add('q'); return true;");
    app.keys("ctrl+q");
    // Quit is expected to act despite the page cancelling q. The wait gives the app up to ten
    // seconds to begin exiting.
    ended = app.wait_until([&] { return app.app().exiting(); }, 10s);
  });
  EXPECT_TRUE(ended);
  EXPECT_EQ(status, 0);
}

// The Edit menu's own actions, as a click on them runs them: Copy leaves the text where it is,
// Cut takes it, Paste puts it in the focused field.
TEST(Keyboard, EditMenuCopyKeepsTheTextCutTakesItPastePutsItBack) {
  TestServer service;
  service.page("/", {200, "text/html", kKeyPage});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // Each click finds the item by its exact label, activates it as a click would, then spins the
    // loop so the web view acts before the next step.
    const auto click = [&](const std::string& label) {
      GtkWidget* item = menu_item(app, label);
      ASSERT_NE(item, nullptr) << label;
      gtk_menu_item_activate(GTK_MENU_ITEM(item));
      app.spin(200ms);
    };
    const std::string value_a = "return document.getElementById('a').value;";
    const std::string value_b = "return document.getElementById('b').value;";
    app.js("document.getElementById('a').focus(); return true;");
    click("Select All");
    // Select All then Copy puts "hello world" on the clipboard while leaving field a unchanged.
    click("Copy");
    EXPECT_EQ(app.js(value_a), "\"hello world\"");
    app.js("document.getElementById('b').focus(); return true;");
    click("Paste");
    EXPECT_EQ(app.wait_js(value_b, "\"hello world\""), "\"hello world\"");
    // Undo and Redo act on the last paste into field b, emptying it and then restoring it.
    click("Undo");
    EXPECT_EQ(app.wait_js(value_b, "\"\""), "\"\"");
    click("Redo");
    EXPECT_EQ(app.wait_js(value_b, "\"hello world\""), "\"hello world\"");
    app.js("document.getElementById('a').focus(); return true;");
    click("Select All");
    // After Select All, Cut takes the whole text, leaving field a empty.
    click("Cut");
    EXPECT_EQ(app.wait_js(value_a, "\"\""), "\"\"");
  });
  EXPECT_EQ(status, 0);
}

TEST(Keyboard, CtrlCCopiesWithoutChangingTheText) {
  TestServer service;
  service.page("/", {200, "text/html", kKeyPage});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    app.js("const a = document.getElementById('a'); a.focus(); a.select(); return true;");
    app.keys("ctrl+c");
    // After Ctrl+C, field a keeps both its value and its full 0..11 selection.
    EXPECT_EQ(app.js("const a = document.getElementById('a'); return [a.value, a.selectionStart, a.selectionEnd];"),
              "[\"hello world\",0,11]");
    app.js("document.getElementById('b').focus(); return true;");
    app.keys("ctrl+v");
    EXPECT_EQ(app.wait_js("return document.getElementById('b').value;", "\"hello world\""), "\"hello world\"");
  });
  EXPECT_EQ(status, 0);
}

TEST(FindInPage, CtrlFSearchesStepsThroughMatchesAndEscReturnsToThePage) {
  TestServer service;
  service.page("/", {200, "text/html", kKeyPage});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    GtkWidget* root = GTK_WIDGET(app.gtk_window());
    // Before the first Ctrl+F there is no widget named find-bar. The bar is built on demand.
    EXPECT_EQ(find_widget(root, "find-bar"), nullptr);  // built when first asked for
    app.keys("ctrl+f");
    ASSERT_TRUE(app.wait_until([&] { return find_widget(root, "find-bar") != nullptr; }, 5s));
    auto* bar = GTK_SEARCH_BAR(find_widget(root, "find-bar"));
    auto* count = GTK_LABEL(find_widget(root, "find-status"));
    ASSERT_TRUE(bar && count);
    const auto status_text = [&](const std::string& expected) {
      // The helper waits up to five seconds for the expected text, then returns whatever the label
      // shows. A timeout therefore reports the real text.
      app.wait_until([&] { return expected == gtk_label_get_text(count); }, 5s);
      return std::string(gtk_label_get_text(count));
    };
    // This returns the selected text and the id of the element holding the selection's anchor, or
    // an empty id when nothing is selected.
    const std::string selected = "const s = getSelection(); return [s.toString(), s.anchorNode ? s.anchorNode.parentElement.id : ''];";

    ASSERT_TRUE(app.wait_until([&] { return gtk_search_bar_get_search_mode(bar); }, 5s));
    // It shows between the menu bar (at the window's top) and the page.
    const auto top_in_window = [&](GtkWidget* widget) {
      int x = 0, y = -1;
      gtk_widget_translate_coordinates(widget, root, 0, 0, &x, &y);
      return y;
    };
    GtkWidget* entry = find_widget(root, "find-entry");
    GtkWidget* menu_bar = find_menu_bar(root);
    ASSERT_TRUE(menu_bar);
    // The entry must start below the menu bar's bottom edge and be mapped, and the web view must
    // start below the entry's bottom edge.
    EXPECT_TRUE(app.wait_until([&] {
      const int entry_top = top_in_window(entry);
      return entry_top >= top_in_window(menu_bar) + gtk_widget_get_allocated_height(menu_bar) &&
             gtk_widget_get_mapped(entry) &&
             top_in_window(GTK_WIDGET(app.web_view())) >= entry_top + gtk_widget_get_allocated_height(entry);
    }, 5s));
    EXPECT_EQ(app.js("return seen;"), "[\"f\"]");  // the page saw the key and left it
    // xdotool sends real keystrokes to whatever holds focus, here the find entry.
    run_command("xdotool type --delay 30 apple");
    // "apple" matches p1, p3 and p4 regardless of case, giving three matches. The banana paragraph
    // in p2 does not match.
    EXPECT_EQ(status_text("3 matches"), "3 matches");
    EXPECT_EQ(app.wait_js(selected, "[\"apple\",\"p1\"]"), "[\"apple\",\"p1\"]");
    // Return steps forward from p1 to p3 and then to p4. Shift+Return then steps back to p3.
    app.keys("Return");
    EXPECT_EQ(app.wait_js(selected, "[\"apple\",\"p3\"]"), "[\"apple\",\"p3\"]");
    app.keys("Return");
    EXPECT_EQ(app.wait_js(selected, "[\"APPLE\",\"p4\"]"), "[\"APPLE\",\"p4\"]");
    app.keys("shift+Return");
    EXPECT_EQ(app.wait_js(selected, "[\"apple\",\"p3\"]"), "[\"apple\",\"p3\"]");
    // The typed letters join the existing "apple", and the resulting text appears in no paragraph.
    run_command("xdotool type --delay 30 zz");
    EXPECT_EQ(status_text("No matches"), "No matches");

    app.keys("Escape");
    EXPECT_TRUE(app.wait_until([&] { return !gtk_search_bar_get_search_mode(bar); }, 5s));
    // Escape must close the bar and also hand keyboard focus back to the web view.
    EXPECT_TRUE(app.wait_until([&] { return gtk_widget_has_focus(GTK_WIDGET(app.web_view())); }, 5s));
    // The keyboard is the page's again: typing lands in its field.
    app.js("document.getElementById('b').focus(); return true;");
    // The typed "ok" reaching field b shows the page is receiving keys again.
    run_command("xdotool type --delay 30 ok");
    EXPECT_EQ(app.wait_js("return document.getElementById('b').value;", "\"ok\""), "\"ok\"");

    // Asked again, the same bar comes back, its field taking the keys.
    app.keys("ctrl+f");
    EXPECT_TRUE(app.wait_until([&] { return gtk_search_bar_get_search_mode(bar); }, 5s));
    // Reopening reuses the same widget rather than building a new bar.
    EXPECT_EQ(find_widget(root, "find-bar"), GTK_WIDGET(bar));
    EXPECT_TRUE(app.wait_until([&] { return gtk_widget_has_focus(find_widget(root, "find-entry")); }, 5s));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::e2e
