// The app as a user meets it: its window, its menu shortcuts and how it ends.
#include "app_driver.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <memory>

namespace morvane::e2e {
namespace {

// Records the application events a plug-in receives.
struct EventRecorder : bridge::Plugin {
  // Each event is appended in the order it arrives, and the Ending test compares the whole vector.
  // An extra, repeated or reordered event therefore fails it.
  std::vector<bridge::AppEvent> events;
  std::string_view name() const override { return "test-recorder"; }
  void on_event(bridge::AppEvent event) override { events.push_back(event); }
};

// The page's area, minimum and centring: window_keyboard_test.cpp.
TEST(Startup, MainWindowHasItsTitleAndTheFocus) {
  // Port 0 lets the server take any free port, so several test processes can each run their own
  // service at once.
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><title>Service</title><p>hello</p>"});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    EXPECT_STREQ(gtk_window_get_title(app.gtk_window()), "Morvane");  // not the page's title
    // The check passes if either the toplevel is the active window or the web view itself holds
    // keyboard focus.
    EXPECT_TRUE(gtk_window_is_active(app.gtk_window()) || gtk_widget_has_focus(GTK_WIDGET(app.web_view())));
  });
  EXPECT_EQ(status, 0);
}

// This runs one chain on two inputs: select all, copy, paste, undo, redo, then cut. Each step
// starts from the state the step before it left.
TEST(Startup, EditingShortcutsReachThePageThroughTheMenu) {
  TestServer service;
  service.page("/", {200, "text/html",
                     "<!DOCTYPE html><input id=a value='hello world'><input id=b value=''>"});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // Focus is moved by script before the keys are sent, so the shortcuts act on input a rather
    // than on whatever held focus before.
    app.js("document.getElementById('a').focus(); return true;");
    app.keys("ctrl+a");
    // 'hello world' has 11 characters, so select-all gives the JSON text [0,11]; js returns the
    // page's value serialised as a string.
    EXPECT_EQ(app.js("const a = document.getElementById('a'); return [a.selectionStart, a.selectionEnd];"), "[0,11]");
    app.keys("ctrl+c");
    app.js("document.getElementById('b').focus(); return true;");
    app.keys("ctrl+v");
    // After paste, undo and redo, the value is waited for with wait_js rather than read once with
    // js.
    EXPECT_EQ(app.wait_js("return document.getElementById('b').value;", "\"hello world\""), "\"hello world\"");
    // Undo removes the pasted text, leaving b empty; ctrl+shift+z then redoes the paste.
    app.keys("ctrl+z");
    EXPECT_EQ(app.wait_js("return document.getElementById('b').value;", "\"\""), "\"\"");
    app.keys("ctrl+shift+z");
    EXPECT_EQ(app.wait_js("return document.getElementById('b').value;", "\"hello world\""), "\"hello world\"");
    app.js("document.getElementById('a').focus(); return true;");
    // Input a is selected whole again, so the cut that follows empties it.
    app.keys("ctrl+a");
    app.keys("ctrl+x");
    EXPECT_EQ(app.wait_js("return document.getElementById('a').value;", "\"\""), "\"\"");
  });
  EXPECT_EQ(status, 0);
}

TEST(Startup, AboutShowsNameAndVersionWithoutCopyright) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service"});
  run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    app.keys("alt+m");  // no access keys: nothing happens, the page keeps the focus
    // Open the application menu's first item the way a click would.
    GtkWidget* about = nullptr;
    // The search runs depth-first. A menu item's submenu is not among its container children, so
    // it is reached through gtk_menu_item_get_submenu. If several items carry the label, the last
    // one visited wins.
    std::function<void(GtkWidget*)> find = [&](GtkWidget* widget) {
      if (GTK_IS_MENU_ITEM(widget) && g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(widget)), "About Morvane") == 0)
        about = widget;
      if (GTK_IS_MENU_ITEM(widget) && gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)))
        find(gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)));
      // gtk_container_foreach takes a C callback. The capture-less lambda converts to one, and the
      // std::function itself travels through the gpointer so each child goes back into find.
      if (GTK_IS_CONTAINER(widget))
        gtk_container_foreach(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer f) {
          (*static_cast<std::function<void(GtkWidget*)>*>(f))(child);
        }, &find);
    };
    find(GTK_WIDGET(app.gtk_window()));
    ASSERT_NE(about, nullptr);
    // Activating the item emits the same signal a click would.
    gtk_menu_item_activate(GTK_MENU_ITEM(about));
    GtkAboutDialog* dialog = nullptr;
    // The dialog may appear only after the main loop runs, so the toplevels are polled for up to 5
    // s. Only the list is freed, because its windows are not referenced by it.
    app.wait_until([&] {
      GList* windows = gtk_window_list_toplevels();
      for (GList* node = windows; node; node = node->next)
        if (GTK_IS_ABOUT_DIALOG(node->data)) dialog = GTK_ABOUT_DIALOG(node->data);
      g_list_free(windows);
      return dialog != nullptr;
    }, 5s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(gtk_about_dialog_get_program_name(dialog), "Morvane");
    EXPECT_STREQ(gtk_about_dialog_get_version(dialog), "1.0.0");
    EXPECT_EQ(gtk_about_dialog_get_copyright(dialog), nullptr);
  });
}

struct EndingCase {
  const char* name;
  std::function<void(AppDriver&)> end;
};

// This is the googletest printing hook: failure messages show the case's name instead of raw
// bytes.
void PrintTo(const EndingCase& row, std::ostream* out) { *out << row.name; }

class Ending : public testing::TestWithParam<EndingCase> {};

TEST_P(Ending, EndsWithStatusZeroAndDeliversExitToPlugins) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><input id=a>"});
  // The recorder is shared with the app through extra_plugins and outlives run_app, so its events
  // can be checked after the app has ended.
  auto recorder = std::make_shared<EventRecorder>();
  bool ended_by_itself = false;
  const int status = run_app({.service_url = service.url(), .extra_plugins = {recorder}}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    GetParam().end(app);
    // The ending action only starts the shutdown. This line waits up to 10 s for the app's exiting
    // flag and keeps the result, which is checked after run_app returns.
    ended_by_itself = app.wait_until([&] { return app.app().exiting(); }, 10s);
  });
  EXPECT_TRUE(ended_by_itself);
  EXPECT_EQ(status, 0);
  // Exactly two events must arrive, Ready and then Exit.
  EXPECT_EQ(recorder->events, (std::vector{bridge::AppEvent::Ready, bridge::AppEvent::Exit}));
}

// Each case's name becomes the test's suffix, e.g.
// Startup/Ending.EndsWithStatusZeroAndDeliversExitToPlugins/Sigterm. The signal cases are sent to
// this very process. If the app did not handle them, their default action would end the test
// process itself instead of giving status 0.
INSTANTIATE_TEST_SUITE_P(
    Startup, Ending,
    testing::Values(EndingCase{"CtrlW", [](AppDriver& app) { app.keys("ctrl+w"); }},
                    EndingCase{"CtrlQ", [](AppDriver& app) { app.keys("ctrl+q"); }},
                    EndingCase{"CloseButton", [](AppDriver& app) { app.window().close(); }},
                    EndingCase{"Sigterm", [](AppDriver&) { kill(getpid(), SIGTERM); }},
                    EndingCase{"Sigint", [](AppDriver&) { kill(getpid(), SIGINT); }},
                    EndingCase{"Sighup", [](AppDriver&) { kill(getpid(), SIGHUP); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The real executable runs with both display variables removed and stderr merged into the captured
// output. The output is printed on any failed check.
TEST(Startup, ShippedExecutableWithoutDisplayExits101WithTheReason) {
  int status = 0;
  const auto output = command_output("env -u DISPLAY -u WAYLAND_DISPLAY " MORVANE_CHAT_EXECUTABLE " 2>&1", status);
  EXPECT_EQ(status, 101);
  EXPECT_NE(output.find("error while running Morvane desktop app: "), std::string::npos) << output;
  EXPECT_NE(output.find("thread '"), std::string::npos) << output;
}

// The subshell starts the binary in the background and polls up to 100 times, 0.2 s apart, for a
// visible window titled exactly Morvane.
TEST(Startup, ShippedExecutableQuitsWithStatusZeroOnCtrlQ) {
  // The real binary, started as a user would; Ctrl+Q once its window is up.
  const std::string script = std::string("( " MORVANE_CHAT_EXECUTABLE " & pid=$!; "
                                         "for i in $(seq 100); do w=$(xdotool search --onlyvisible --name '^Morvane$' | head -1); "
                                         "[ -n \"$w\" ] && break; sleep 0.2; done; sleep 1; "
                                         "xdotool windowfocus --sync $w key ctrl+q; wait $pid )");
  // The script waits one second, then focuses the window and presses Ctrl+Q. wait returns the
  // binary's exit status, which becomes the status of the whole script.
  EXPECT_EQ(run_command(script), 0);
}

}  // namespace
}  // namespace morvane::e2e
