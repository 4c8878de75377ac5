// Page events and the window scripts in the real engine: what a page of local content that listens
// receives when the window changes, what drag regions do, and what a remote page is refused.
#include <gtest/gtest.h>

#include "app/app_window.hpp"
#include "app_driver.hpp"
#include "test_content.hpp"
#include "test_server.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

// Last: Xlib's macros (None, Bool...) would break the headers above.
#include <gdk/gdkx.h>

namespace morvane::e2e {
namespace {

using nlohmann::json;

// Page helpers: `listen(event)` registers a listener that keeps a copy of every record it receives
// in `seen` (a copy: one record object goes to every listener of an event, its "id" rewritten for
// each); HTML drops and unhandled refusals are recorded too.
constexpr const char* kPageHelpers = R"(<script>
window.seen = [];
window.htmlDrops = [];
window.rejections = [];
const internals = window.__BRIDGE_INTERNALS__;
window.listen = (event) => internals.invoke('plugin:event|listen', {
  event, target: {kind: 'Any'}, handler: internals.transformCallback((record) => window.seen.push(JSON.parse(JSON.stringify(record)))),
});
window.seenOf = (event) => window.seen.filter((record) => record.event === event);
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => { event.preventDefault(); window.htmlDrops.push(event.type); });
window.addEventListener('unhandledrejection', (event) => window.rejections.push(event.reason));
window.presses = [];
for (const type of ['mousedown', 'mouseup'])
  document.addEventListener(type, (event) => event.isTrusted && window.presses.push(type + event.detail), true);
window.fireMouse = (type, x, detail) => document.getElementById('region').dispatchEvent(new MouseEvent(type, {
  bubbles: true, cancelable: true, composed: true, button: 0, detail, clientX: x, clientY: 20,
}));
</script>)";

// Builds the page both local and remote tests load: a fixed 300×100 region marked as a drag region
// at the top-left corner, then the helper script. The zero body margin makes client coordinates
// match view points, so fireMouse's clientX 20/24, clientY 20 and the real pointer at view point
// (50,50) all land inside the region.
std::string events_page() {
  return std::string("<!DOCTYPE html><html><body style='margin:0'>"
                     "<div id=region data-bridge-drag-region "
                     "style='position:fixed;left:0;top:0;width:300px;height:100px;background:#ccc'></div>") +
         kPageHelpers + "</body></html>";
}

// The address the app gives to the content entry "/test.html", which run_on_local_page fills with
// events_page().
constexpr const char* kLocalPage = "bridge://localhost/test.html";

// Runs the app with the events page as local content and opens it before `scenario`.
int run_on_local_page(const std::function<void(AppDriver&)>& scenario) {
  // The app starts on the service page, so the scenario first waits for that load and only then
  // switches to the local page; a listener registered before the switch would belong to the
  // service page.
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service</p>"});
  TestContent content;
  content.add("/test.html", events_page());
  return run_app({.service_url = service.url(), .content = content.entries()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    ASSERT_TRUE(app.load(kLocalPage));
    scenario(app);
  });
}

// Awaits the page's listen helper and returns the listener id it resolves to. The parse does not
// throw, so a refusal text, null or unparsable answer is recorded as a test failure and 0 is
// returned, letting the scenario go on to report its other checks.
std::uint32_t listen(AppDriver& app, const std::string& event) {
  const auto id = json::parse(app.js("return await listen(" + json(event).dump() + ");"), nullptr, false);
  if (!id.is_number_unsigned()) {
    ADD_FAILURE() << "listen " << event << " answered " << id.dump();
    return 0;
  }
  return id.get<std::uint32_t>();
}

// The window's requests to the window manager to maximise it. The test display has no window
// manager, so the request itself, sent to the root window, is what can be seen.
class MaximizeRequests {
 public:
  // Adds substructure and property-change events to the root window's mask so that client messages
  // sent to the root reach this process. A filter registered for nullptr sees events of every
  // window, which is why filter checks the target window itself.
  explicit MaximizeRequests(unsigned long window) : window_(window) {
    GdkWindow* root = gdk_get_default_root_window();
    gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_SUBSTRUCTURE_MASK |
                                                          GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(nullptr, &MaximizeRequests::filter, this);
  }
  // Removal matches on both the function and this pointer, so only this object's registration is
  // taken off the display.
  ~MaximizeRequests() { gdk_window_remove_filter(nullptr, &MaximizeRequests::filter, this); }

  int count() const { return count_; }

 private:
  // Counts client messages for the watched window whose type is _NET_WM_STATE and whose first
  // named property (data.l[1]) is _NET_WM_STATE_MAXIMIZED_VERT. The action in data.l[0] is not
  // checked, so add, remove and toggle requests all count.
  static GdkFilterReturn filter(GdkXEvent* raw, GdkEvent*, gpointer data) {
    auto* self = static_cast<MaximizeRequests*>(data);
    const auto* event = static_cast<XEvent*>(raw);
    GdkDisplay* display = gdk_display_get_default();
    if (event->type == ClientMessage && event->xclient.window == self->window_ &&
        event->xclient.message_type == gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE") &&
        static_cast<Atom>(event->xclient.data.l[1]) ==
            gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_MAXIMIZED_VERT"))
      ++self->count_;
    // Never consumes the event: GDK goes on handling every event as if no filter were there.
    return GDK_FILTER_CONTINUE;
  }

  // X id of the watched window; compared with xclient.window of each message.
  unsigned long window_;
  int count_ = 0;
};

// Runs xdotool with these commands while the loop keeps running, so the app handles the pointer
// as it moves.
void pointer_gesture(AppDriver& app, const std::string& commands) {
  // The command runs on its own thread and -2 marks it as still running. The main thread waits
  // with wait_until, which keeps the loop turning so the app reacts to the pointer events xdotool
  // makes; blocking in join instead would leave them unhandled until the gesture ended. The flush
  // first sends GTK's queued requests to the X server before xdotool acts.
  std::atomic<int> status = -2;
  gdk_display_flush(gdk_display_get_default());
  std::thread pointer([&] { status = run_command("xdotool " + commands); });
  // If this wait gives up after 30s, join still blocks until xdotool ends.
  app.wait_until([&] { return status != -2; }, 30s);
  pointer.join();
  ASSERT_EQ(status, 0) << commands;
}

// Where a point of the web view (in points from its top-left) is on the screen.
std::pair<int, int> on_screen(AppDriver& app, int x, int y) {
  // Adds the window's origin on the root, the web view's offset inside the window (the menu bar
  // above it) and the point. Example: window at (100,50), view at (0,30) in it, point (50,50)
  // gives (150,130).
  int window_x = 0, window_y = 0, view_x = 0, view_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(app.gtk_window())), &window_x, &window_y);
  gtk_widget_translate_coordinates(GTK_WIDGET(app.web_view()), GTK_WIDGET(app.gtk_window()), 0, 0, &view_x, &view_y);
  return {window_x + view_x + x, window_y + view_y + y};
}

// The xdotool words moving the pointer to an absolute screen point.
std::string move_to(std::pair<int, int> point) {
  return "mousemove " + std::to_string(point.first) + " " + std::to_string(point.second);
}

// Flushes first so the X server knows the window GTK just made; --sync makes xdotool wait until
// the focus has really moved.
void focus_x_window(unsigned long window) {
  gdk_display_flush(gdk_display_get_default());
  ASSERT_EQ(run_command("xdotool windowfocus --sync " + std::to_string(window)), 0);
}

TEST(PageEvents, FocusReachesEachListenerWithItsOwnIdAndIdsComeOneApart) {
  const int status = run_on_local_page([](AppDriver& app) {
    const std::uint32_t first = listen(app, "bridge://focus");
    const std::uint32_t second = listen(app, "bridge://focus");
    // Two listens in a row get consecutive ids.
    EXPECT_EQ(second, first + 1);

    // Focus another window, then give the main window the focus back.
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Placed at the corner of the screen, where the main window's contents are not needed.
    gtk_window_move(GTK_WINDOW(other), 0, 0);
    gtk_widget_show_all(other);
    // Focusing a window that is not yet mapped would fail, so the test waits for the map.
    ASSERT_TRUE(app.wait_until([&] { return gtk_widget_get_mapped(other); }, 5s));
    focus_x_window(gdk_x11_window_get_xid(gtk_widget_get_window(other)));
    // Not asserted: the wait only gives the focus change time before it is moved back.
    app.wait_until([&] { return gtk_window_is_active(GTK_WINDOW(other)); }, 5s);
    // Giving the main window the focus back is what raises the focus event the listeners get.
    focus_x_window(app.x_window());

    // Keeps the distinct ids, sorted, so any number of focus records passes as long as each
    // listener got at least one. Example: ids [6,5,6,5] become [5,6].
    const std::string check = "return seenOf('bridge://focus').map((record) => record.id).sort((a, b) => a - b)"
                              ".filter((id, i, ids) => ids.indexOf(id) === i);";
    const std::string expected = json::array({first, second}).dump();
    EXPECT_EQ(app.wait_js(check, expected), expected);
    // A focus record carries a null payload.
    EXPECT_EQ(app.js("return seenOf('bridge://focus')[0].payload;"), "null");
    gtk_widget_destroy(other);
  });
  EXPECT_EQ(status, 0);
}

TEST(PageEvents, ResizingTheWindowRaisesResizeWithThePagesPhysicalSize) {
  const int status = run_on_local_page([](AppDriver& app) {
    listen(app, "bridge://resize");
    // The resize is only a request, so the test waits until the page's width reaches 900 before
    // reading the area.
    gtk_window_resize(app.gtk_window(), 900, 700);
    app.wait_js("return innerWidth;", "900");
    // The record's size is in physical pixels: CSS size times the scale factor. Example: a page of
    // 900×650 at scale 2 is expected as [1800,1300].
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(app.gtk_window()));
    const auto area = json::parse(app.js("return [innerWidth, innerHeight];"));
    // Proves the record gives the page's area and not the window's: a menu bar takes part of the
    // 700 rows.
    ASSERT_LT(area[1].get<int>(), 700);  // the menu bar takes its share of the window
    const std::string expected = json::array({area[0].get<int>() * scale, area[1].get<int>() * scale}).dump();
    // Uses the last record, since sizes on the way to the final one may be reported first.
    EXPECT_EQ(app.wait_js("const sizes = seenOf('bridge://resize');"
                          "return sizes.length ? [sizes.at(-1).payload.width, sizes.at(-1).payload.height] : null;",
                          expected),
              expected);
  });
  EXPECT_EQ(status, 0);
}

TEST(PageEvents, AListeningPageKeepsTheWindowOpenOnCloseButQuitStillEndsTheApp) {
  bool quit = false;
  const int status = run_on_local_page([&](AppDriver& app) {
    listen(app, "bridge://close-requested");
    // With a listener on close-requested, ctrl+w only raises the event; the window stays.
    app.keys("ctrl+w");
    EXPECT_EQ(app.wait_js("return seenOf('bridge://close-requested').length;", "1"), "1");
    // Gives the app time to close the window if it were going to, so the checks that follow mean
    // something.
    app.spin(300ms);
    EXPECT_FALSE(app.app().exiting());
    ASSERT_NE(app.app().window("main"), nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(app.gtk_window())));

    app.keys("ctrl+q");
    // Recorded here and checked after run_app returns, once the app has really ended.
    quit = app.wait_until([&] { return app.app().exiting(); }, 10s);
  });
  EXPECT_TRUE(quit);
  EXPECT_EQ(status, 0);
}

TEST(PageEvents, DoubleClickOnADragRegionMaximisesOnlyWhenTheMouseStayedPut) {
  const int status = run_on_local_page([](AppDriver& app) {
    // Made before any click so no request is missed; its filter lives until the scenario ends.
    MaximizeRequests requests(app.x_window());
    // Moved between press and release: a drag, not a zoom.
    EXPECT_EQ(app.js("fireMouse('mousedown', 20, 2); fireMouse('mouseup', 24, 2); return true;"), "true");
    // Waits long enough that a request, if sent, would have been counted.
    app.spin(500ms);
    EXPECT_EQ(requests.count(), 0);

    EXPECT_EQ(app.js("fireMouse('mousedown', 20, 2); fireMouse('mouseup', 20, 2); return true;"), "true");
    EXPECT_TRUE(app.wait_until([&] { return requests.count() > 0; }, 10s));
    // Spins on after the first request to catch a duplicate: exactly one is expected.
    app.spin(300ms);
    EXPECT_EQ(requests.count(), 1);
    // With detail 2 neither press asked to start a window drag, so nothing was refused.
    EXPECT_EQ(app.js("return window.rejections;"), "[]");

    // The same with the real mouse. Its first press is a single click, which asks to start a
    // window drag: a command no page is granted.
    const auto region = on_screen(app, 50, 50);
    // A click (detail 1), then a second press (detail 2), a 6-point move and the release: a double
    // click that moved, so the count must stay at 1.
    pointer_gesture(app, move_to(region) + " sleep 0.2 click 1 sleep 0.1 mousedown 1 sleep 0.1 "
                         "mousemove_relative 6 0 sleep 0.1 mouseup 1 sleep 1");
    // Gives the app time to send a request if it wrongly would.
    app.spin(500ms);
    EXPECT_EQ(requests.count(), 1);
    // It was a double click, so only the move kept it from zooming.
    EXPECT_EQ(app.js("return window.presses.splice(0);"), R"(["mousedown1","mouseup1","mousedown2","mouseup2"])");
    // A real double click at one spot: the second request.
    pointer_gesture(app, move_to(region) + " sleep 0.2 click --repeat 2 --delay 100 1");
    EXPECT_TRUE(app.wait_until([&] { return requests.count() > 1; }, 10s));
    // Spins on to catch a duplicate request.
    app.spin(300ms);
    EXPECT_EQ(requests.count(), 2);
    EXPECT_EQ(app.js("return window.presses;"), R"(["mousedown1","mouseup1","mousedown2","mouseup2"])");
    // Each real gesture's first press (detail 1) asked to start dragging and was refused: two
    // gestures, two refusals. The synthetic presses, all with detail 2, added none.
    const std::string refusals = R"(["Command plugin:window|start_dragging not allowed by ACL",)"
                                 R"("Command plugin:window|start_dragging not allowed by ACL"])";
    EXPECT_EQ(app.wait_js("return window.rejections;", refusals), refusals);
  });
  EXPECT_EQ(status, 0);
}

// The drop notice is handed to the window directly, with a path containing a space and one with
// non-ASCII UTF-8 bytes, both of which must reach the page unchanged.
TEST(PageEvents, ADropNoticeFromThePortReachesTheListenerWithPathsAndPosition) {
  const int status = run_on_local_page([](AppDriver& app) {
    const std::uint32_t id = listen(app, "bridge://drag-drop");
    app::AppWindow* window = app.app().window("main");
    ASSERT_NE(window, nullptr);
    window->drag({webview::DragKind::Drop, {"/tmp/a file.txt", "/tmp/b\xC3\xA9.png"}, {12, 34}});

    // The whole record: event name, this listener's id and the payload with paths and position as
    // given.
    const json expected = {{"event", "bridge://drag-drop"},
                           {"id", id},
                           {"payload", {{"paths", {"/tmp/a file.txt", "/tmp/b\xC3\xA9.png"}}, {"position", {{"x", 12}, {"y", 34}}}}}};
    EXPECT_EQ(app.wait_js("return seenOf('bridge://drag-drop').length;", "1"), "1");
    EXPECT_EQ(json::parse(app.js("return seenOf('bridge://drag-drop')[0];")), expected);
    // The page's own drop handler never fires: the notice goes only to the listeners.
    EXPECT_EQ(app.js("return window.htmlDrops;"), "[]");
  });
  EXPECT_EQ(status, 0);
}

// Answers the drag's data request with two file URIs; the array ends with nullptr as
// gtk_selection_data_set_uris needs. The first URI's %20 must arrive as a space in the listener's
// path.
void offer_files(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  const gchar* uris[] = {"file:///tmp/a%20file.txt", "file:///tmp/b.png", nullptr};
  gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
}

// A window offering two files to drag, the way a file manager would.
GtkWidget* file_drag_source() {
  // At the screen's corner and 120×120, so screen points (60,60) and (80,80) of the gesture fall
  // inside it.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  // Button 1 starts a copy drag from the event box, offering URI targets.
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(area);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(offer_files), nullptr);
  gtk_widget_show_all(window);
  return window;
}

TEST(PageEvents, ARealFileDragReachesTheListenersAndNeverThePage) {
  const int status = run_on_local_page([](AppDriver& app) {
    const std::uint32_t enter = listen(app, "bridge://drag-enter");
    const std::uint32_t drop = listen(app, "bridge://drag-drop");
    GtkWidget* source = file_drag_source();
    ASSERT_TRUE(app.wait_until([&] { return gtk_widget_get_mapped(source); }, 5s));

    // The drop point, view point (200,300), on the screen.
    const auto [target_x, target_y] = on_screen(app, 200, 300);
    // Press inside the source at (60,60) and move 20 points to start the drag, cross to (200,200),
    // stop one point left of the target and then on it, pausing each time so motion reaches the
    // view, then release there. The drop's position is the view point (200,300).
    pointer_gesture(app, "mousemove 60 60 sleep 0.2 mousedown 1 sleep 0.2 mousemove 80 80 sleep 0.2 "
                         "mousemove 200 200 sleep 0.2 " + move_to({target_x - 1, target_y}) + " sleep 0.3 " +
                         move_to({target_x, target_y}) + " sleep 0.3 mouseup 1");

    // The URIs decoded to paths.
    const json paths = {"/tmp/a file.txt", "/tmp/b.png"};
    EXPECT_EQ(app.wait_js("return seenOf('bridge://drag-drop').length;", "1"), "1");
    EXPECT_EQ(json::parse(app.js("return seenOf('bridge://drag-drop')[0];")),
              json({{"event", "bridge://drag-drop"},
                    {"id", drop},
                    {"payload", {{"paths", paths}, {"position", {{"x", 200}, {"y", 300}}}}}}));
    const auto entered = json::parse(app.js("return seenOf('bridge://drag-enter');"));
    // Exactly one enter record, however many motions followed it.
    ASSERT_EQ(entered.size(), 1u) << entered.dump();
    EXPECT_EQ(entered[0]["id"], enter);
    EXPECT_EQ(entered[0]["payload"]["paths"], paths);
    // The page never sees an HTML drop: the files go only to the listeners.
    EXPECT_EQ(app.js("return window.htmlDrops;"), "[]");
    gtk_widget_destroy(source);
  });
  EXPECT_EQ(status, 0);
}

// The same events page served by the remote service rather than as local content: commands are
// refused and a press on its drag region is cancelled without moving the window.
TEST(PageEvents, ARemotePageIsRefusedEventsAndPrintingAndItsDragRegionsMoveNothing) {
  TestServer service;
  service.page("/", {200, "text/html", events_page()});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // The rejection is caught and returned as an object so its text can be compared.
    EXPECT_EQ(app.js("try { return await listen('bridge://focus'); } catch (error) { return {refused: error}; }"),
              R"({"refused":"Command plugin:event|listen not allowed by ACL"})");
    EXPECT_EQ(app.js("try { return await window.print(); } catch (error) { return {refused: error}; }"),
              R"({"refused":"Command plugin:webview|print not allowed by ACL"})");

    // The window's origin before the press, compared after it.
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(app.gtk_window())), &x, &y);
    // Listeners the page adds run after the drag-region script's: the document's own still sees
    // the press (already cancelled), the window's never does.
    EXPECT_EQ(json::parse(app.js("let seenByDocument = null, reachedWindow = false;"
                     "document.addEventListener('mousedown', (event) => { seenByDocument = event.defaultPrevented; });"
                     "window.addEventListener('mousedown', () => { reachedWindow = true; });"
                     "const notCancelled = fireMouse('mousedown', 20, 1);"
                     "return {notCancelled, seenByDocument, reachedWindow};")),
              json({{"notCancelled", false}, {"seenByDocument", true}, {"reachedWindow", false}}));
    // The one synthetic press, with detail 1, asked to start dragging and was refused.
    const std::string refusal = R"(["Command plugin:window|start_dragging not allowed by ACL"])";
    EXPECT_EQ(app.wait_js("return window.rejections;", refusal), refusal);
    // Gives a move time to happen before the origin is read again.
    app.spin(300ms);
    int after_x = 0, after_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(app.gtk_window())), &after_x, &after_y);
    EXPECT_EQ(after_x, x);
    EXPECT_EQ(after_y, y);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::e2e
