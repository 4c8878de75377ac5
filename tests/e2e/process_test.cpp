// How the process ends when something goes wrong, and how a second launch behaves.
#include "app_driver.hpp"
#include "stream_capture.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

namespace morvane::e2e {
namespace {

// Records the application events it receives; can be armed to throw from a hook.
struct Recorder : bridge::Plugin {
  // Every application event delivered to the plug-in, in order.
  std::vector<bridge::AppEvent> events;
  // When set, allow_navigation throws instead of allowing.
  bool throw_on_navigation = false;
  // Run from setup, during startup and before any window exists.
  std::function<void()> on_setup;
  std::string_view name() const override { return "test-recorder"; }
  void on_event(bridge::AppEvent event) override { events.push_back(event); }
  std::expected<void, std::string> setup(const nlohmann::json&) override {
    if (on_setup) on_setup();
    return {};
  }
  // Allows every navigation unless armed to throw.
  bool allow_navigation(std::string_view) override {
    if (throw_on_navigation) throw std::runtime_error("navigation hook broke");
    return true;
  }
};

// One failure: cause triggers it once the service page has loaded, and reported is text that must
// appear on standard error.
struct FailureCase {
  const char* name;
  std::function<void(AppDriver&, Recorder&, const std::string& url)> cause;
  const char* reported;
};

void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

class Failure : public testing::TestWithParam<FailureCase> {};

// An error escaping a callback of the loop or a worker is reported, plug-ins still get Exit, and
// the process ends with 101.
TEST_P(Failure, IsReportedThenExitIsDeliveredAndTheStatusIs101) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service"});
  service.page("/next", {200, "text/html", "<!DOCTYPE html><p>next"});
  auto recorder = std::make_shared<Recorder>();
  // Whatever the app writes to descriptor 2 is gathered here and read only after restore.
  StreamCapture errors(2);
  const int status = run_app({.service_url = service.url(), .extra_plugins = {recorder}}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    GetParam().cause(app, *recorder, service.url("/next"));
    // Not asserted: the status and event checks below decide the outcome.
    app.wait_until([&] { return app.app().exiting(); }, 10s);
  });
  errors.restore();
  EXPECT_EQ(status, 101);
  // Ready and then Exit and nothing else: the failure did not stop Exit from reaching the
  // plug-ins.
  EXPECT_EQ(recorder->events, (std::vector{bridge::AppEvent::Ready, bridge::AppEvent::Exit}));
  EXPECT_NE(errors.text().find(GetParam().reported), std::string::npos) << errors.text();
}

INSTANTIATE_TEST_SUITE_P(
    Process, Failure,
    testing::Values(
        FailureCase{"PluginThrowsInTheNavigationHook",
                    [](AppDriver& app, Recorder& recorder, const std::string& url) {
                      // Arming before the load makes the navigation to /next throw inside the
                      // hook.
                      recorder.throw_on_navigation = true;
                      webkit_web_view_load_uri(app.web_view(), url.c_str());
                    },
                    "an event handler failed: navigation hook broke"},
        FailureCase{"PluginTaskThrowsOnAWorker",
                    [](AppDriver& app, Recorder&, const std::string&) {
                      // A task thrown on a worker thread rather than the main loop.
                      app.app().workers().post([] { throw std::runtime_error("command broke"); });
                    },
                    "a background task failed: command broke"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Process, WorkerFailureNamesTheWorkerThread) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service"});
  StreamCapture errors(2);
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    app.app().workers().post([] { throw std::runtime_error("command broke"); });
    app.wait_until([&] { return app.app().exiting(); }, 10s);
  });
  errors.restore();
  EXPECT_EQ(status, 101);
  // The report names the failing thread, whose name starts with worker-.
  EXPECT_NE(errors.text().find("thread 'worker-"), std::string::npos) << errors.text();
}

// A termination signal that arrives while the app is still starting (here: while plug-ins are set
// up, long before the window) ends it in order: status 0, and plug-ins get Exit.
struct EarlySignalCase {
  const char* name;
  int signal;
};

void PrintTo(const EarlySignalCase& row, std::ostream* out) { *out << row.name; }

class EarlySignal : public testing::TestWithParam<EarlySignalCase> {};

TEST_P(EarlySignal, BeforeTheWindowExistsEndsInOrder) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service"});
  auto recorder = std::make_shared<Recorder>();
  // Sends the signal to this process from inside setup, before any window is made.
  recorder->on_setup = [signal = GetParam().signal] { kill(getpid(), signal); };
  bool scenario_ran = false;
  const int status = run_app({.service_url = service.url(), .extra_plugins = {recorder}},
                             [&](AppDriver&) { scenario_ran = true; });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(scenario_ran);  // no window was made
  // Only Exit: Ready never came, since startup ended first.
  EXPECT_EQ(recorder->events, std::vector{bridge::AppEvent::Exit});
}

INSTANTIATE_TEST_SUITE_P(Process, EarlySignal,
                         testing::Values(EarlySignalCase{"Sigterm", SIGTERM}, EarlySignalCase{"Sighup", SIGHUP},
                                         EarlySignalCase{"Sigint", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailingCallCase {
  const char* name;
  const char* call;
  const char* reported;
};

void PrintTo(const FailingCallCase& row, std::ostream* out) { *out << row.name; }

class FailingCall : public testing::TestWithParam<FailingCallCase> {};

// The shipped app with one system call made to fail: a report on standard error and status 101.
TEST_P(FailingCall, ShippedAppReportsAndExits101) {
  // Runs the shipped executable with a preloaded library told, through MORVANE_FAIL_CALL, which
  // call to make fail; 2>&1 puts the report into output.
  int status = 0;
  const auto output = command_output(std::string("LD_PRELOAD=" MORVANE_FAILING_CALLS_SHIM " MORVANE_FAIL_CALL=") +
                                         GetParam().call + " " MORVANE_CHAT_EXECUTABLE " 2>&1",
                                     status);
  EXPECT_EQ(status, 101) << output;
  EXPECT_NE(output.find(GetParam().reported), std::string::npos) << output;
  // The report also names the main thread and where it failed.
  EXPECT_NE(output.find("thread 'morvane-chat' failed at "), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Process, FailingCall,
    testing::Values(FailingCallCase{"RandomSource", "getrandom", "the operating system's random source returned an error: "},
                    FailingCallCase{"ThreadStart", "pthread_create", "unable to create thread with 8MiB stack: "}),
    [](const auto& info) { return std::string(info.param.name); });

// The script starts Xvfb, which writes its display number to descriptor 3 and so to a file; waits
// up to 10s for it; starts the app with errors to a file; waits up to 20s for a window titled
// Morvane; then kills the server and exits with the app's status after printing its errors.
TEST(Process, LosingTheDisplayEndsWith101AndSaysSo) {
  // The shipped app on an X server of its own, which then goes away.
  const std::string script = R"(
dir=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" 2>/dev/null & server=$!
for i in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$dir/display")
)" MORVANE_CHAT_EXECUTABLE R"( 2>"$dir/errors" & app=$!
for i in $(seq 100); do xdotool search --name '^Morvane$' >/dev/null 2>&1 && break; sleep 0.2; done
sleep 1
kill $server
wait $app; status=$?
cat "$dir/errors"; rm -rf "$dir"
exit $status
)";
  int status = 0;
  // Each single quote in the script becomes '\'' so the whole script passes through sh -c as one
  // quoted word.
  const auto output = command_output("sh -c '" + std::regex_replace(script, std::regex("'"), "'\\''") + "'", status);
  EXPECT_EQ(status, 101) << output;
  EXPECT_NE(output.find("lost the connection to the display"), std::string::npos) << output;
}

TEST(Process, SecondLaunchBringsTheRunningWindowForwardAndEnds) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service"});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // Another window takes the focus first.
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(other), "other");
    gtk_widget_show_all(other);
    // The window must be on screen before it can take the focus.
    app.spin(500ms);  // on screen, so it can take the focus
    // The result is not checked; the wait below confirms the main window lost the focus.
    run_command("xdotool windowfocus --sync " + std::to_string(x_window_of(other)));
    ASSERT_TRUE(app.wait_until([&] { return !gtk_window_is_active(app.gtk_window()); }, 5s));

    int second = -1;
    // The second launch ends at once with status 0.
    const auto output = command_output(MORVANE_CHAT_EXECUTABLE " 2>&1", second);
    EXPECT_EQ(second, 0) << output;
    // The running window got the focus back from the second launch.
    EXPECT_TRUE(app.wait_until([&] { return gtk_window_is_active(app.gtk_window()); }, 10s));
    // Only one app window ever existed: the second launch made none of its own.
    int search = 0;
    // xdotool prints one window id per line, so the line count is the number of visible windows
    // named Morvane.
    const auto windows = command_output("xdotool search --onlyvisible --name '^Morvane$'", search);
    EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n'), 1) << windows;
    gtk_widget_destroy(other);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::e2e
