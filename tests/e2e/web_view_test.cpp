// What pages in the main window meet beyond plain browsing: local content seen from the service,
// no new windows, no downloads, a persistent data store, crash recovery, the offline page,
// native drags, fixed title and zoom, and the camera/microphone prompt.
#include "app_driver.hpp"
#include "stub_opener.hpp"
#include "test_content.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace morvane::e2e {
namespace {

namespace fs = std::filesystem;

// Parameterised cases print as their names in failure messages.
template <class Case>
  requires requires(const Case& c) { std::string_view(c.name); }
// Only types whose name converts to string_view qualify, which covers every parameterised case
// struct below.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Paths are compared whole, query included, so "/?x=1" does not count as "/".
size_t requests_for(const TestServer& server, const std::string& path) {
  size_t count = 0;
  for (const auto& request : server.requests())
    if (request.path == path) ++count;
  return count;
}

// Visible normal windows (menus and tooltips are popups and do not count).
std::vector<GtkWindow*> open_windows() {
  std::vector<GtkWindow*> windows;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* node = toplevels; node; node = node->next) {
    auto* window = GTK_WINDOW(node->data);
    // Popups, and windows not yet shown or already hidden, are left out.
    if (gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && gtk_widget_get_visible(GTK_WIDGET(window)))
      windows.push_back(window);
  }
  // Only the list is freed; the windows in it are not referenced by it.
  g_list_free(toplevels);
  return windows;
}

GtkMessageDialog* message_dialog() {
  for (GtkWindow* window : open_windows())
    if (GTK_IS_MESSAGE_DIALOG(window)) return GTK_MESSAGE_DIALOG(window);
  return nullptr;
}

std::string dialog_text(GtkMessageDialog* dialog) {
  gchar* text = nullptr;
  // g_object_get hands back a newly allocated copy of the string, freed below. A null value
  // becomes an empty string.
  g_object_get(dialog, "text", &text, nullptr);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

std::vector<pid_t> web_content_processes() {
  // Descendants of this process whose command is the engine's web content process.
  std::map<pid_t, pid_t> parent_of;
  std::map<pid_t, std::string> name_of;
  // Every numeric directory in /proc is one process. A process that ends while it is being read
  // fails getline and is skipped.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command sits in parentheses and may itself contain spaces or parentheses. The last ')'
    // therefore ends it, and the state and parent pid follow after ") ".
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    parent_of[std::stoi(name)] = parent;
    name_of[std::stoi(name)] = line.substr(open + 1, close - open - 1);
  }
  std::vector<pid_t> found;
  for (const auto& [pid, name] : name_of) {
    // The kernel cuts the command name to 15 bytes, so this prefix is what the engine's process
    // shows.
    if (!name.starts_with("WebKitWebProces")) continue;
    // A process counts when this test process is any of its ancestors. The walk stops at pid 1 or
    // at a parent not seen in the scan.
    for (pid_t up = parent_of[pid]; up > 1; up = parent_of.contains(up) ? parent_of[up] : 0)
      if (up == getpid()) {
        found.push_back(pid);
        break;
      }
  }
  return found;
}

// ---- Local content seen from the service

TEST(LocalContent, ServicePageFetchesLocalContentWithCorsForTheServiceOrigin) {
  TestServer service;
  service.page("/", html("<!DOCTYPE html><p>service"));
  TestServer stranger;  // another origin: the local content does not name it
  stranger.page("/", html("<!DOCTYPE html><p>stranger"));
  TestContent content;
  // add returns the object itself, so pages can be chained.
  content.add("/index.html", "<!DOCTYPE html><p>local").add("/data.json", R"({"ok":true})");
  const int status = run_app({.service_url = service.url(), .content = content.entries()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // "/some/deep/path" is not a key, so the fallback page (index.html, which holds 'local')
    // answers, with its query and fragment ignored.
    EXPECT_EQ(app.js(R"(
      const answer = await fetch('bridge://localhost/some/deep/path?x=1#frag');
      return [answer.status, answer.headers.get('content-type'), (await answer.text()).includes('local')];)"),
              R"([200,"text/html",true])");
    // A key that exists is served with a type taken from its extension.
    EXPECT_EQ(app.js(R"(
      const answer = await fetch('bridge://localhost/data.json');
      return [answer.status, answer.headers.get('content-type'), await answer.json()];)"),
              R"([200,"application/json",{"ok":true}])");
    // Every other path ends at the fallback page; its type comes from the content, except for .svg.
    EXPECT_EQ(app.js(R"(
      const seen = [];
      for (const path of ['bridge://localhost', 'bridge://localhost/', 'bridge://localhost/logo.svg',
                          'bridge://localhost/%C3%A9', 'bridge://localhost/%FF', 'bridge://localhost/a/b.css/']) {
        const answer = await fetch(path);
        seen.push([answer.status, answer.headers.get('content-type'), (await answer.text()).includes('local')]);
      }
      return seen;)"),
              R"([[200,"text/html",true],[200,"text/html",true],[200,"image/svg+xml",true],)"
              R"([200,"text/html",true],[200,"text/html",true],[200,"text/html",true]])");

    // A page of the same origin as the local content reads every header: the allowed origin is
    // the service's, the web view's first address, whatever page asks.
    ASSERT_TRUE(app.load("bridge://localhost/page.html"));
    // Even from a bridge page, the allowed origin is still the service's origin, and no
    // content-security-policy header is sent.
    EXPECT_EQ(app.js(R"(
      const answer = await fetch('bridge://localhost/');
      return [answer.status, answer.headers.get('content-type'), answer.headers.get('access-control-allow-origin'),
              answer.headers.get('content-security-policy')];)"),
              "[200,\"text/html\"," + quoted(service.origin()) + ",null]");

    // From an origin the header does not name, the engine refuses the answer.
    ASSERT_TRUE(app.load(stranger.url()));
    // The CORS refusal shows in the page as a rejected fetch, caught here as TypeError.
    EXPECT_EQ(app.js(R"(
      try { await fetch('bridge://localhost/'); return 'fetched'; } catch (error) { return error.name; })"),
              "\"TypeError\"");
  });
  EXPECT_EQ(status, 0);
}

TEST(LocalContent, NavigatingToTheLocalRootForwardsToTheServiceAndLeavesNoHistory) {
  const auto port = built_service_port();
  // This test needs the port the built fallback page forwards to, which exists only when the
  // build's service address is on 127.0.0.1.
  if (!port) GTEST_SKIP() << "the fallback page of this build forwards to " MORVANE_BUILT_SERVICE_URL;
  auto service = serve_on_fixed_port(*port);
  service->page("/", html("<!DOCTYPE html><title>Service</title><p id=p>service"));
  const int status = run_app({.service_url = service->url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service->url()));
    ASSERT_EQ(app.js("return history.length;"), "1");
    // The service itself follows a link into the local root.
    app.js("window.marker = 'first'; location.href = 'bridge://localhost/x'; return true;");
    // The fallback page forwards to the service, so its arrival shows as a second request for "/".
    ASSERT_TRUE(app.wait_until([&] { return requests_for(*service, "/") >= 2; }));
    ASSERT_TRUE(app.wait_loaded(service->url()));
    // An undefined marker shows the page is a fresh document and not the one that set it.
    EXPECT_EQ(app.js("return [location.href, typeof window.marker, document.getElementById('p').textContent];"),
              "[" + quoted(service->url()) + ",\"undefined\",\"service\"]");
    EXPECT_EQ(app.js("return history.length;"), "2");
    // The fallback page replaced itself: no entry of the history is local content.
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(app.web_view());
    GList* back = webkit_back_forward_list_get_back_list(list);
    // The history holds two service entries and nothing between them, so the local page left no
    // entry of its own.
    ASSERT_EQ(g_list_length(back), 1u);
    EXPECT_STREQ(webkit_back_forward_list_item_get_uri(WEBKIT_BACK_FORWARD_LIST_ITEM(back->data)),
                 service->url().c_str());
    g_list_free(back);
    EXPECT_STREQ(webkit_back_forward_list_item_get_uri(webkit_back_forward_list_get_current_item(list)),
                 service->url().c_str());

    // A replace into the local root leaves the history as long as it was.
    app.js("location.replace('bridge://localhost/'); return true;");
    // The third request for "/" marks the end of the forward after the replace.
    ASSERT_TRUE(app.wait_until([&] { return requests_for(*service, "/") >= 3; }));
    ASSERT_TRUE(app.wait_loaded(service->url()));
    EXPECT_EQ(app.js("return history.length;"), "2");
  });
  EXPECT_EQ(status, 0);
}

// ---- Persistent data store

TEST(WebView, CookiesAndLocalStorageSurviveARestart) {
  TestServer service;
  // Max-Age makes the cookie persistent, so it is expected on disk and not only in memory.
  service.page("/", html("<!DOCTYPE html><p>service", {{"Set-Cookie", "server=kept; Max-Age=86400; Path=/"}}));
  service.page("/plain", html("<!DOCTYPE html><p>plain"));
  const int first = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // The cookie set by the server comes first, then the page's own.
    EXPECT_EQ(app.js("document.cookie = 'page=also; max-age=86400; path=/'; localStorage.setItem('k', 'stored');"
                     "return document.cookie;"),
              "\"server=kept; page=also\"");
  });
  EXPECT_EQ(first, 0);

  // The second run gets no Set-Cookie, so both cookies must come from the stored data.
  service.page("/", html("<!DOCTYPE html><p>service"));  // sets nothing any more
  const int second = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    EXPECT_EQ(app.js("return [document.cookie, localStorage.getItem('k')];"), R"(["server=kept; page=also","stored"])");
    const auto requests = service.requests();
    ASSERT_FALSE(requests.empty());
    const auto& last = requests.back();
    // The request's cookie header proves the stored cookies are also sent, not just visible to
    // script.
    ASSERT_TRUE(last.headers.contains("cookie"));
    EXPECT_EQ(last.headers.at("cookie"), "server=kept; page=also");
  });
  EXPECT_EQ(second, 0);
}

// ---- New windows

TEST(WebView, WindowOpenYieldsNullAndNoWindowAppears) {
  TestServer service;
  service.page("/", html(R"(<!DOCTYPE html>
    <style>html, body { margin: 0; height: 100%; } button { width: 100%; height: 100%; }</style>
    <button id=open>open</button>
    <a id=data href="data:text/html,<p>new" target=_blank>data link</a>
    <script>
      window.results = [];
      document.getElementById('open').addEventListener('click', () => {
        window.results.push(String(window.open('https://example.com/')));
        window.results.push(String(window.open('about:blank', 'named')));
      });
    </script>)"));
  StubOpener stub;
  const int status = run_app({.service_url = service.url(), .opener = stub.opener()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    const size_t windows_before = open_windows().size();
    // Exactly one window, the main one, is open before the click.
    ASSERT_EQ(windows_before, 1u);
    // A real click, so the page has the user gesture a pop-up needs.
    gdk_display_flush(gdk_display_get_default());
    // The button fills the whole page, so the point 640,500 in the window lands on it.
    ASSERT_EQ(run_command("xdotool mousemove --window " + std::to_string(app.x_window()) + " 640 500 click 1"), 0);
    EXPECT_EQ(app.wait_js("return window.results;", R"(["null","null"])"), R"(["null","null"])");
    // The user's click asked for a web address: that one goes to the desktop's browser.
    app.wait_until([&] { return !stub.calls().empty(); }, 10s);
    // A link to a new browsing context that the link opener leaves alone also opens nothing.
    app.js("document.getElementById('data').click(); return true;");
    // Half a second gives any window the data link might open the time to appear before the count
    // is taken.
    app.spin(500ms);
    EXPECT_EQ(open_windows().size(), windows_before);
    EXPECT_EQ(app.js("return location.href;"), quoted(service.url()));
    // StubOpener writes each argument in brackets. Exactly one call, for the https address, is
    // expected.
    EXPECT_EQ(stub.calls(), std::vector<std::string>{"[https://example.com/]"});
  });
  EXPECT_EQ(status, 0);
}

// ---- Downloads

// Every regular file under `root` that holds `marker`.
std::vector<fs::path> files_holding(const fs::path& root, const std::string& marker) {
  // Unreadable directories and any entry that reports an error are skipped, and each regular file
  // is read whole.
  std::vector<fs::path> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error || !it->is_regular_file(error)) continue;
    std::ifstream file(it->path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    if (bytes.find(marker) != std::string::npos) found.push_back(it->path());
  }
  return found;
}

TEST(WebView, DownloadsSaveNothing) {
  // A distinctive marker means a search of HOME finds only copies of these response bodies.
  const std::string marker = "morvane-download-marker-7f3a";
  TestServer service;
  service.page("/", html(R"(<!DOCTYPE html>
    <a id=attachment href="/attachment">attachment</a>
    <a id=binary href="/binary">binary</a>
    <a id=named href="/named.txt" download="saved.txt">download attribute</a>)"));
  service.page("/attachment", {200, "text/plain", marker, {{"Content-Disposition", "attachment; filename=\"a.txt\""}}});
  service.page("/binary", {200, "application/octet-stream", marker, {}});
  service.page("/named.txt", {200, "text/plain", marker, {}});
  // Downloads the engine starts anyway (an <a download> click) must end before anything is written.
  struct DownloadWatch {
    int started = 0, finished = 0, failed = 0;  // "finished" also follows a failure
  } watch;
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    WebKitWebContext* context = webkit_web_view_get_context(app.web_view());
    // The watch outlives run_app, so its counts can be checked afterwards. The unary + turns each
    // capture-less lambda into a plain function pointer for G_CALLBACK.
    const gulong handler = g_signal_connect(
        context, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer raw) {
          auto* watch = static_cast<DownloadWatch*>(raw);
          ++watch->started;
          // With a swapped connection the watch arrives as the first argument, so the callback
          // needs no other parameters.
          g_signal_connect_swapped(download, "finished", G_CALLBACK(+[](DownloadWatch* watch) { ++watch->finished; }),
                                   watch);
          g_signal_connect(download, "failed",
                           G_CALLBACK(+[](WebKitDownload*, GError*, DownloadWatch* watch) { ++watch->failed; }), watch);
        }),
        &watch);
    struct Link {
      const char* id;
      const char* path;
      bool page_stays;  // a response the view can show (plain text) is shown, not saved
    };
    // binary and named are expected to leave the page in place; after attachment the page is not
    // checked.
    for (const Link link : {Link{"binary", "/binary", true}, Link{"named", "/named.txt", true},
                            Link{"attachment", "/attachment", false}}) {
      // The page is reloaded before each link, because a response the view shows replaces it.
      ASSERT_TRUE(app.load(service.url()));
      app.js(std::string("document.getElementById('") + link.id + "').click(); return true;");
      EXPECT_TRUE(app.wait_until([&] { return requests_for(service, link.path) >= 1; })) << link.id;
      app.spin(300ms);  // an answer the view takes goes on to show; one it refuses is simply dropped
      // This waits until every download that began has also finished.
      EXPECT_TRUE(app.wait_until([&] { return watch.finished == watch.started; }, 5s)) << link.id;
      if (link.page_stays) {
        EXPECT_EQ(app.js("return document.getElementById('attachment') !== null;"), "true") << link.id;
      }
    }
    g_signal_handler_disconnect(context, handler);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(watch.failed, watch.started);  // every download the engine began was cancelled
  const fs::path home = std::getenv("HOME");
  EXPECT_EQ(files_holding(home, marker), std::vector<fs::path>{});
  const fs::path downloads_dir = std::getenv("XDG_DOWNLOAD_DIR");
  EXPECT_TRUE(!fs::exists(downloads_dir) || fs::is_empty(downloads_dir));
  EXPECT_TRUE(!fs::exists(home / "Downloads") || fs::is_empty(home / "Downloads"));
}

// ---- Crash recovery

struct CrashCase {
  const char* name;
  std::function<void(AppDriver&)> crash;
};

class CrashRecovery : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashRecovery, TheEndedWebContentProcessReloadsThePage) {
  TestServer service;
  service.page("/", html("<!DOCTYPE html><p id=p>service"));
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // Exactly one request before the crash lets a second request serve as proof of the reload.
    ASSERT_EQ(requests_for(service, "/"), 1u);
    app.js("window.marker = 'before'; return true;");
    GetParam().crash(app);
    ASSERT_TRUE(app.wait_until([&] { return requests_for(service, "/") >= 2; })) << "no reload";
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // An undefined marker shows a new document was loaded rather than the old one kept.
    EXPECT_EQ(app.js("return [typeof window.marker, document.getElementById('p').textContent];"),
              R"(["undefined","service"])");
    // The crash must not end the app or lose its main window.
    EXPECT_FALSE(app.app().exiting());
    EXPECT_NE(app.app().window("main"), nullptr);
  });
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    WebView, CrashRecovery,
    testing::Values(CrashCase{"TerminatedByTheEngine",
                              [](AppDriver& app) { webkit_web_view_terminate_web_process(app.web_view()); }},
                    CrashCase{"Killed",
                              [](AppDriver&) {
                                // Every engine content process that descends from this test
                                // process is killed with SIGKILL.
                                const auto processes = web_content_processes();
                                ASSERT_FALSE(processes.empty());
                                for (pid_t pid : processes) kill(pid, SIGKILL);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Offline page

struct OfflineCase {
  const char* name;
  bool click_retry;
};

class OfflinePage : public testing::TestWithParam<OfflineCase> {};

TEST_P(OfflinePage, ShowsTheAddressAndGivesWayToTheServiceOnceItAnswers) {
  TestServer service;
  service.page("/", html("<!DOCTYPE html><p id=p>service is up"));
  // The service is stopped before the app starts, so the first load fails and the offline page
  // appears.
  service.stop();
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    const std::string shown = R"(
      const title = document.querySelector('.title');
      if (!title) return null;
      return [document.title, title.textContent, document.querySelector('.address').textContent,
              document.getElementById('retry') instanceof HTMLButtonElement];)";
    // The offline page must have its title, its heading, the service address and a retry button.
    EXPECT_EQ(app.wait_js(shown, "[\"Morvane\",\"Morvane · 无法连接\"," + quoted(service.url()) + ",true]"),
              "[\"Morvane\",\"Morvane · 无法连接\"," + quoted(service.url()) + ",true]");
    EXPECT_STREQ(gtk_window_get_title(app.gtk_window()), "Morvane");

    // start() binds the port remembered from the first start, so the address shown stays right.
    service.start();
    if (GetParam().click_retry) app.js("document.getElementById('retry').click(); return true;");
    const std::string up = "const p = document.getElementById('p'); return p ? p.textContent : null;";
    // With the button, the service page is expected within 10 s; without it, the offline page has
    // 40 s to retry by itself.
    EXPECT_EQ(app.wait_js(up, "\"service is up\"", GetParam().click_retry ? 10s : 40s), "\"service is up\"");
    // The page now shown is the service address itself.
    EXPECT_EQ(app.js("return location.href;"), quoted(service.url()));
  });
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(WebView, OfflinePage,
                         testing::Values(OfflineCase{"RetriesByItself", false}, OfflineCase{"RetryButton", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Native drags

// A small window of this process that offers a file as text/uri-list when dragged.
class DragSource {
 public:
  // The window is an undecorated 200×120 box. Its event box offers one target, text/uri-list, for
  // button-1 copy drags.
  DragSource(const std::string& file_uri, int x, int y) : uri_(file_uri) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_decorated(window_, FALSE);
    gtk_window_set_default_size(window_, 200, 120);
    gtk_window_move(window_, x, y);
    GtkWidget* box = gtk_event_box_new();
    GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(offer), this);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_widget_show_all(GTK_WIDGET(window_));
  }
  ~DragSource() { gtk_widget_destroy(GTK_WIDGET(window_)); }
  GtkWindow* window() const { return window_; }

 private:
  // The URI list must end with a null entry. The file's URI is the only item.
  static void offer(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer raw) {
    auto* self = static_cast<DragSource*>(raw);
    gchar* uris[] = {self->uri_.data(), nullptr};
    gtk_selection_data_set_uris(data, uris);
  }

  std::string uri_;
  GtkWindow* window_ = nullptr;
};

struct Pointer {
  int x, y;
};

// The web view's top-left corner on the screen.
Pointer view_origin(AppDriver& app) {
  int in_window_x = 0, in_window_y = 0, root_x = 0, root_y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(app.web_view()), GTK_WIDGET(app.gtk_window()), 0, 0, &in_window_x,
                                   &in_window_y);
  // The window's screen origin plus the view's offset inside it gives the view's corner. A window
  // at (400,300) with the view at (0,30) gives (400,330).
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(app.gtk_window())), &root_x, &root_y);
  return {root_x + in_window_x, root_y + in_window_y};
}

// Moves the real pointer step by step, letting both ends of the drag answer between steps.
void pointer(AppDriver& app, const std::string& action) {
  // Pending GTK requests are flushed before xdotool acts, and the 120 ms spin lets both the source
  // and the view handle each step.
  gdk_display_flush(gdk_display_get_default());
  ASSERT_EQ(run_command("xdotool " + action), 0) << action;
  app.spin(120ms);
}

struct DragRecord {
  // Appends from the listener and copies taken by recorded() happen under the same lock.
  std::mutex mutex;
  std::vector<webview::PageEvent> events;
};

void record_drags(AppDriver& app, DragRecord& record) {
  for (auto name : {webview::event_names::drag_enter, webview::event_names::drag_over,
                    webview::event_names::drag_drop, webview::event_names::drag_leave}) {
    // The callback holds record by reference, so record is declared outside run_app and outlives
    // the listeners.
    auto listening = app.app().events().listen_native(std::string(name), webview::EventTarget::any(),
                                                      [&record](const webview::PageEvent& event) {
                                                        std::lock_guard lock(record.mutex);
                                                        record.events.push_back(event);
                                                      });
    ASSERT_TRUE(listening.has_value());
  }
}

std::vector<webview::PageEvent> recorded(DragRecord& record) {
  std::lock_guard lock(record.mutex);
  return record.events;
}

bool has_event(DragRecord& record, std::string_view name) {
  const auto events = recorded(record);
  return std::ranges::any_of(events, [&](const auto& event) { return event.name == name; });
}

// The page records and cancels every drag event it sees. The tests expect its list to stay empty,
// because drags go to the core and never reach the page.
const char* kDropZonePage = R"(<!DOCTYPE html>
  <style>html, body { margin: 0; height: 100%; } #zone { height: 100%; }
         #item { position: absolute; left: 20px; top: 20px; width: 120px; height: 60px; background: #9678e6; }</style>
  <div id=zone></div><div id=item draggable=true>drag me</div>
  <script>
    window.seen = [];
    for (const type of ['dragenter', 'dragover', 'dragleave', 'drop'])
      window.addEventListener(type, (event) => { window.seen.push(type); event.preventDefault(); }, true);
  </script>)";

struct DragCase {
  const char* name;
  bool drop;  // released over the view, or carried back out and released elsewhere
};

class NativeDrag : public testing::TestWithParam<DragCase> {};

TEST_P(NativeDrag, FileDragsReachTheCoreInOrderAndNeverThePage) {
  TestServer service;
  service.page("/", html(kDropZonePage));
  // mkstemp creates an empty file of unique name. Its path goes into the URI the drag offers and
  // into the expected paths.
  char name[] = "/tmp/morvane-drag-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string file = name;
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  const std::string file_uri = uri;
  g_free(uri);

  DragRecord record;
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    record_drags(app, record);
    DragSource source(file_uri, 0, 0);  // the main window is centred, clear of the corner
    ASSERT_TRUE(app.wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(source.window())); }, 5s));
    app.spin(200ms);
    const Pointer view = view_origin(app);

    // The press lands inside the source window (200×120 at 0,0), and the small moves after it
    // start the GTK drag.
    pointer(app, "mousemove 100 60");
    pointer(app, "mousedown 1");
    pointer(app, "mousemove 120 70");
    pointer(app, "mousemove 140 80");
    // Positions in the payload are relative to the view. Entering at view+(300,200) should report
    // x 300, y 200.
    const Pointer enter{view.x + 300, view.y + 200};
    const Pointer last{view.x + 420, view.y + 260};
    pointer(app, "mousemove " + std::to_string(enter.x) + " " + std::to_string(enter.y));
    ASSERT_TRUE(app.wait_until([&] { return has_event(record, webview::event_names::drag_enter); }, 5s));
    pointer(app, "mousemove " + std::to_string(view.x + 360) + " " + std::to_string(view.y + 230));
    pointer(app, "mousemove " + std::to_string(last.x) + " " + std::to_string(last.y));
    if (GetParam().drop) {
      pointer(app, "mouseup 1");
      ASSERT_TRUE(app.wait_until([&] { return has_event(record, webview::event_names::drag_drop); }, 5s));
    } else {
      // The pointer goes back over the source window before release, so the drop happens outside
      // the view.
      pointer(app, "mousemove 100 60");
      pointer(app, "mouseup 1");
      ASSERT_TRUE(app.wait_until([&] { return has_event(record, webview::event_names::drag_leave); }, 5s));
    }
    app.spin(300ms);

    const auto events = recorded(record);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), (webview::PageEvent{std::string(webview::event_names::drag_enter),
                                                  {{"paths", {file}},
                                                   {"position", {{"x", enter.x - view.x}, {"y", enter.y - view.y}}}}}));
    // Every event between the first and the last must be drag_over.
    for (size_t i = 1; i + 1 < events.size(); ++i) EXPECT_EQ(events[i].name, webview::event_names::drag_over) << i;
    // The second-last event is the last drag_over, at view+(420,260) in both cases. Its payload
    // holds only the position.
    EXPECT_EQ(events[events.size() - 2].payload,
              (nlohmann::json{{"position", {{"x", last.x - view.x}, {"y", last.y - view.y}}}}));
    if (GetParam().drop)
      EXPECT_EQ(events.back(), (webview::PageEvent{std::string(webview::event_names::drag_drop),
                                                   {{"paths", {file}},
                                                    {"position", {{"x", last.x - view.x}, {"y", last.y - view.y}}}}}));
    else
      EXPECT_EQ(events.back(), (webview::PageEvent{std::string(webview::event_names::drag_leave), nullptr}));
    EXPECT_EQ(app.js("return window.seen;"), "[]");
  });
  EXPECT_EQ(status, 0);
  fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(WebView, NativeDrag,
                         testing::Values(DragCase{"Dropped", true}, DragCase{"CarriedOut", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebView, DragStartedInsideThePageGetsNoHtmlDrop) {
  TestServer service;
  service.page("/", html(kDropZonePage));
  DragRecord record;
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    record_drags(app, record);
    app.spin(200ms);
    const Pointer view = view_origin(app);
    pointer(app, "mousemove " + std::to_string(view.x + 60) + " " + std::to_string(view.y + 40));
    pointer(app, "mousedown 1");
    // The drag starts inside #item at view (60,40) and moves six steps of (40,30), to (300,220),
    // before the release.
    for (int step = 1; step <= 6; ++step)
      pointer(app, "mousemove " + std::to_string(view.x + 60 + step * 40) + " " + std::to_string(view.y + 40 + step * 30));
    pointer(app, "mouseup 1");
    ASSERT_TRUE(app.wait_until([&] { return has_event(record, webview::event_names::drag_drop); }, 5s));
    EXPECT_EQ(recorded(record).front().name, webview::event_names::drag_enter);
    // A drag from inside the page carries no files, so the drop's paths are empty.
    EXPECT_EQ(recorded(record).back().payload["paths"], nlohmann::json::array());
    EXPECT_EQ(app.js("return window.seen;"), "[]");
  });
  EXPECT_EQ(status, 0);
}

// ---- Fixed behaviour: title, zoom, inspector, spell checking

TEST(WebView, TitleZoomInspectorAndSpellChecking) {
  TestServer service;
  service.page("/", html("<!DOCTYPE html><title>Service</title><p>service text"));
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    app.js("document.title = 'Changed by the page'; return true;");
    // This waits until the engine has the page's new title, then spins briefly, so any copy into
    // the window title would already have happened.
    ASSERT_TRUE(app.wait_until([&] { return g_strcmp0(webkit_web_view_get_title(app.web_view()), "Changed by the page") == 0; }));
    app.spin(100ms);
    EXPECT_STREQ(gtk_window_get_title(app.gtk_window()), "Morvane");

    const std::string width = app.js("return window.innerWidth;");
    // No zoom key may change the zoom level or the page's width.
    for (const char* keys : {"ctrl+plus", "ctrl+equal", "ctrl+KP_Add", "ctrl+minus", "ctrl+KP_Subtract"}) {
      app.keys(keys);
      EXPECT_EQ(webkit_web_view_get_zoom_level(app.web_view()), 1.0) << keys;
    }
    EXPECT_EQ(app.js("return window.innerWidth;"), width);

    EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(app.web_view())));
    std::vector<WebKitContextMenuAction> actions;
    bool menu_seen = false;
    // The callback gets a single pointer, so the watch bundles pointers to both local results.
    struct MenuWatch {
      std::vector<WebKitContextMenuAction>* actions;
      bool* seen;
    } watch{&actions, &menu_seen};
    // Connected after the app's own handler: sees the menu as it would be shown, then keeps it closed.
    const gulong handler = g_signal_connect(
        app.web_view(), "context-menu",
        G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer raw) -> gboolean {
          auto* watch = static_cast<MenuWatch*>(raw);
          for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next)
            watch->actions->push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(node->data)));
          *watch->seen = true;
          // Returning TRUE stops the menu from being shown once its items are recorded.
          return TRUE;
        }),
        &watch);
    const Pointer view = view_origin(app);
    // Button 3 is a right-click at view (200,300).
    pointer(app, "mousemove " + std::to_string(view.x + 200) + " " + std::to_string(view.y + 300) + " click 3");
    EXPECT_TRUE(app.wait_until([&] { return menu_seen; }, 5s));
    EXPECT_FALSE(actions.empty());
    EXPECT_EQ(std::ranges::count(actions, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT), 0);
    g_signal_handler_disconnect(app.web_view(), handler);

    EXPECT_TRUE(webkit_web_context_get_spell_checking_enabled(webkit_web_view_get_context(app.web_view())));
  });
  EXPECT_EQ(status, 0);
}

// ---- Camera and microphone

struct MediaCase {
  const char* name;
  int response;
  const char* outcome;
};

class MediaPrompt : public testing::TestWithParam<MediaCase> {};

TEST_P(MediaPrompt, AsksInAModalDialogNamingTheOrigin) {
  TestServer service;
  service.page("/", html("<!DOCTYPE html><p>service"));
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // Xvfb has no camera or microphone: the engine's stand-in devices take their place.
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(app.web_view()), TRUE);
    ASSERT_EQ(app.js(R"(
      window.outcome = null;
      navigator.mediaDevices.getUserMedia({ audio: true, video: true }).then(
        (stream) => { stream.getTracks().forEach((track) => track.stop()); window.outcome = 'granted'; },
        (error) => { window.outcome = error.name; });
      return true;)"),
              "true");
    GtkMessageDialog* dialog = nullptr;
    // The predicate stores the dialog it finds, so it can be used after the wait.
    ASSERT_TRUE(app.wait_until([&] { return (dialog = message_dialog()) != nullptr; }));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), app.gtk_window());
    const std::string text = dialog_text(dialog);
    EXPECT_NE(text.find(service.origin()), std::string::npos) << text;
    // getUserMedia stays pending while the dialog is open, so outcome is still null.
    EXPECT_EQ(app.js("return window.outcome;"), "null");  // the page waits for the answer
    // Closing the dialog counts as a refusal, the same as REJECT. Only ACCEPT grants access.
    gtk_dialog_response(GTK_DIALOG(dialog), GetParam().response);
    EXPECT_EQ(app.wait_js("return window.outcome;", quoted(GetParam().outcome)), quoted(GetParam().outcome));
    // Once answered, the dialog is gone and no other message dialog is open.
    EXPECT_EQ(message_dialog(), nullptr);
  });
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    WebView, MediaPrompt,
    testing::Values(MediaCase{"Deny", GTK_RESPONSE_REJECT, "NotAllowedError"},
                    MediaCase{"Closed", GTK_RESPONSE_DELETE_EVENT, "NotAllowedError"},
                    MediaCase{"Allow", GTK_RESPONSE_ACCEPT, "granted"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::e2e
