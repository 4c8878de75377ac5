// Where the page can and cannot take the user: addresses the view cannot show, new windows asked
// for in every way a page can, failed loads of the service and of other sites, and the way back.
#include "app_driver.hpp"
#include "stub_opener.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace morvane::e2e {
namespace {

template <class Case>
  requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

std::string bracketed(const std::string& address) { return "[" + address + "]"; }

size_t visible_windows() {
  size_t count = 0;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* node = toplevels; node; node = node->next) {
    auto* window = GTK_WINDOW(node->data);
    count += gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && gtk_widget_get_visible(GTK_WIDGET(window));
  }
  g_list_free(toplevels);
  return count;
}

// A real click of the pointer at a point of the page (CSS pixels from the view's top-left), so the
// page gets the user gesture only a person can give.
void click_at(AppDriver& app, int x, int y, int button = 1) {
  int in_window_x = 0, in_window_y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(app.web_view()), GTK_WIDGET(app.gtk_window()), 0, 0, &in_window_x,
                                   &in_window_y);
  gdk_display_flush(gdk_display_get_default());
  ASSERT_EQ(run_command("xdotool mousemove --window " + std::to_string(app.x_window()) + " " +
                        std::to_string(in_window_x + x) + " " + std::to_string(in_window_y + y) + " click " +
                        std::to_string(button)),
            0);
  app.spin(150ms);
}

// Clicks the middle of what `element` (a script expression) finds.
void click_element(AppDriver& app, const std::string& element) {
  const auto point = nlohmann::json::parse(
      app.js("const r = (" + element + ").getBoundingClientRect(); return [Math.round(r.left + r.width / 2), "
             "Math.round(r.top + r.height / 2)];"),
      nullptr, false);
  ASSERT_TRUE(point.is_array()) << element;
  click_at(app, point[0].get<int>(), point[1].get<int>());
}

// Every page below marks its document so a test can tell that it is still the one shown.
constexpr const char* kMarker = "<p id=marker>still here</p>";
const std::string kStillHere = "const m = document.getElementById('marker'); return m ? m.textContent : location.href;";

// ---- Same-frame addresses the view cannot show

struct SameFrameCase {
  const char* name;
  const char* link;      // the href clicked on the service page
  const char* opened;    // what reaches the desktop's opener, if anything
};

class SameFrame : public testing::TestWithParam<SameFrameCase> {};

TEST_P(SameFrame, ThePageStaysAndOnlyTheUsersOwnClickReachesTheOpener) {
  TestServer service;
  StubOpener stub;
  const std::string page = std::string("<!DOCTYPE html><style>a { display: block; height: 60px; }</style>") + kMarker +
                           "<a id=link href='" + GetParam().link + "'>go</a>"
                           // Without the user: the page goes there by itself once loaded.
                           "<script>if (location.search === '?self') addEventListener('load', () => "
                           "{ location.href = document.getElementById('link').href; });</script>";
  service.page("/", html(page));
  service.page("/to-mailto", {302, "text/plain", "", {{"Location", "mailto:redirected@example.com"}}});
  service.page("/to-app", {302, "text/plain", "", {{"Location", "payapp://pay?order=1"}}});
  const int status = run_app({.service_url = service.url(), .opener = stub.opener()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    click_element(app, "document.getElementById('link')");
    if (GetParam().opened) app.wait_until([&] { return !stub.calls().empty(); }, 10s);
    app.spin(700ms);  // a late error page or a second start would show by now
    EXPECT_EQ(app.js(kStillHere), quoted("still here"));
    EXPECT_EQ(app.js("return location.href;"), quoted(service.url()));
    const auto expected = GetParam().opened ? std::vector<std::string>{bracketed(GetParam().opened)}
                                            : std::vector<std::string>{};
    EXPECT_EQ(stub.calls(), expected);

    // The same address asked for by the page's own script, without the user: nothing at all.
    // (Script the test runs counts as the user's, so the page does it by itself.)
    ASSERT_TRUE(app.load(service.url("/?self")));
    app.spin(1s);
    EXPECT_EQ(app.js(kStillHere), quoted("still here"));
    EXPECT_EQ(stub.calls(), expected);
  });
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, SameFrame,
    testing::Values(SameFrameCase{"Mailto", "mailto:someone@example.com", "mailto:someone@example.com"},
                    SameFrameCase{"Tel", "tel:12345", "tel:12345"},
                    // Outside the open pattern: the desktop never sees it, the page still stays.
                    SameFrameCase{"InternationalTel", "tel:+8613800000000", nullptr},
                    SameFrameCase{"AppScheme", "payapp://pay?order=1", nullptr},
                    // A server sending the user elsewhere is not the user's own ask.
                    SameFrameCase{"RedirectToMailto", "/to-mailto", nullptr},
                    SameFrameCase{"RedirectToAppScheme", "/to-app", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- New windows asked for in ways the page's link opener does not see

struct NewWindowCase {
  const char* name;
  const char* body;     // the page; the user clicks "link" (in the shadow root of "host"), the page "auto" or "link"
  const char* address;  // what the click asks for
};

const char* const kClickTarget =
    "document.getElementById('link') || document.getElementById('host').shadowRoot.getElementById('link')";

class NewWindow : public testing::TestWithParam<NewWindowCase> {};

TEST_P(NewWindow, TheUsersClickOnTheServicePageOpensOutsideOnceAndNoWindowAppears) {
  TestServer service;
  StubOpener stub;
  const std::string page = std::string("<!DOCTYPE html><style>body { margin: 0; } .hit { display: block; width: "
                                       "300px; height: 80px; }</style>") +
                           kMarker + GetParam().body +
                           // Without the user: the page clicks for itself as soon as it can.
                           "<script>window.result = 'unset'; if (location.search === '?self') addEventListener("
                           "'load', () => { const t = document.getElementById('auto') || " + kClickTarget + "; t.dispatchEvent(new MouseEvent('click', "
                           "{bubbles: true, cancelable: true, composed: true})); });</script>";
  service.page("/", html(page));
  const int status = run_app({.service_url = service.url(), .opener = stub.opener()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    app.spin(200ms);
    click_element(app, kClickTarget);
    app.wait_until([&] { return !stub.calls().empty(); }, 10s);
    app.spin(700ms);
    EXPECT_EQ(stub.calls(), std::vector<std::string>{bracketed(GetParam().address)});
    EXPECT_EQ(visible_windows(), 1u);
    EXPECT_EQ(app.js(kStillHere), quoted("still here"));
    EXPECT_EQ(app.js("return location.href;"), quoted(service.url()));
    if (std::string_view(GetParam().name) == "WindowOpenDuringClick") {
      EXPECT_EQ(app.js("return window.result;"), "\"null\"");
    }

    // The page asking by itself gets nothing opened.
    ASSERT_TRUE(app.load(service.url("/?self")));
    app.spin(1s);
    EXPECT_EQ(stub.calls().size(), 1u);
    EXPECT_EQ(visible_windows(), 1u);

    // Nor does the same page of another origin, even clicked by the user.
    const std::string other = "http://localhost:" + std::to_string(service.port()) + "/";
    ASSERT_TRUE(app.load(other));
    app.spin(200ms);
    click_element(app, kClickTarget);
    app.spin(1s);
    EXPECT_EQ(stub.calls().size(), 1u);
    EXPECT_EQ(visible_windows(), 1u);
    EXPECT_EQ(app.js(kStillHere), quoted("still here"));
  });
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, NewWindow,
    testing::Values(
        NewWindowCase{"BaseTargetBlank", "<base target=_blank><a id=link class=hit href='https://example.com/base'>base</a>",
                      "https://example.com/base"},
        NewWindowCase{"Area",
                      "<img id=link width=300 height=80 usemap='#m' "
                      "src='data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs='>"
                      "<map name=m><area id=auto shape=rect coords='0,0,300,80' href='https://example.com/area' target=_blank></map>",
                      "https://example.com/area"},
        NewWindowCase{"SvgLink",
                      "<svg width=300 height=80><a href='https://example.com/svg' target=_blank>"
                      "<rect id=link width=300 height=80 fill=teal /></a></svg>",
                      "https://example.com/svg"},
        NewWindowCase{"ShadowRootLink",
                      "<div id=host></div><script>document.getElementById('host').attachShadow({mode: 'open'}).innerHTML"
                      " = \"<a id=link style='display:block;width:300px;height:80px' "
                      "href='https://example.com/shadow' target=_blank>shadow</a>\";</script>",
                      "https://example.com/shadow"},
        NewWindowCase{"WindowOpenDuringClick",
                      "<button id=link class=hit>open</button><script>document.getElementById('link').onclick = () => "
                      "{ window.result = String(window.open('https://example.com/opened')); };</script>",
                      "https://example.com/opened"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::e2e

namespace morvane::e2e {
namespace {

// ---- Failed loads

const std::string kFailureShown = R"(
  const title = document.querySelector('.title'), address = document.querySelector('.address');
  return title && address ? [title.textContent, address.textContent] : null;)";

TEST(FailedLoad, AnotherSiteGetsAPageNamingItWithAWayBackAndNoRetries) {
  TestServer service;
  service.page("/", html(std::string("<!DOCTYPE html>") + kMarker));
  TestServer dead;
  const std::string dead_url = dead.url("/gone?a=1&b=<2>");
  dead.stop();
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    app.js("location.href = " + quoted(dead_url) + "; return true;");
    const std::string shown_address = dead.url("/gone?a=1&b=%3C2%3E");  // as the engine writes it
    const std::string expected = nlohmann::json::array({"Morvane · 无法打开此网页", shown_address}).dump();
    EXPECT_EQ(app.wait_js(kFailureShown, expected), expected);

    // The site coming back does not pull the user there: nothing probes it.
    dead.start();
    app.spin(5s);
    EXPECT_TRUE(dead.requests().empty());
    EXPECT_EQ(app.js(kFailureShown), expected);

    app.js("document.getElementById('back-to-service').click(); return true;");
    EXPECT_EQ(app.wait_js(kStillHere, quoted("still here")), quoted("still here"));
    EXPECT_EQ(app.js("return location.href;"), quoted(service.url()));
  });
  EXPECT_EQ(status, 0);
}

// ---- Media

// Half a second of a quiet tone as 8 kHz, 16-bit mono PCM.
std::string tone_wav() {
  std::string samples;
  for (int i = 0; i < 4000; ++i) {
    const auto value = static_cast<std::int16_t>((i % 20 < 10) ? 800 : -800);
    samples += static_cast<char>(value & 0xff);
    samples += static_cast<char>((value >> 8) & 0xff);
  }
  const auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  return "RIFF" + u32(36 + samples.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) +
         u16(16) + "data" + u32(samples.size()) + samples;
}

TEST(Media, SoundPlaysWithoutTheUserActingFirst) {
  TestServer service;
  service.page("/tone.wav", {200, "audio/wav", tone_wav(), {}});
  // The page itself starts playback while loading: no click, no key, sound on.
  service.page("/", html(R"(<!DOCTYPE html><audio id=a src="/tone.wav" loop></audio><script>
    window.outcome = null;
    const audio = document.getElementById('a');
    audio.play().then(() => { window.outcome = audio.muted ? 'muted' : 'playing'; },
                      (error) => { window.outcome = error.name; });
  </script>)"));
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    EXPECT_EQ(app.wait_js("return window.outcome;", "\"playing\""), "\"playing\"");
    EXPECT_EQ(app.js("const a = document.getElementById('a'); return [a.paused, a.muted, a.volume];"), "[false,false,1]");
  });
  EXPECT_EQ(status, 0);
}

// ---- The way back

struct HistoryCase {
  const char* name;
  std::function<void(AppDriver&)> back;
  std::function<void(AppDriver&)> forward;
};

class History : public testing::TestWithParam<HistoryCase> {};

TEST_P(History, GoesBackAndForwardFromAnyPageTheUserLandsOn) {
  TestServer service;
  service.page("/", html(std::string("<!DOCTYPE html><title>first</title>") + kMarker));
  service.page("/second", html("<!DOCTYPE html><title>second</title><p>second page"));
  // Shown as raw text rather than saved: the user lands on a page with nothing to click.
  service.page("/notes.txt", {200, "text/plain", "plain notes", {{"Content-Disposition", "attachment; filename=n.txt"}}});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    ASSERT_TRUE(app.load(service.url("/second")));
    ASSERT_TRUE(app.load(service.url("/notes.txt")));
    ASSERT_EQ(app.js("return document.body.textContent;"), "\"plain notes\"");
    const auto title_after = [&](const std::function<void(AppDriver&)>& step, const char* title) {
      step(app);
      return app.wait_js("return document.readyState === 'complete' ? document.title : null;", quoted(title));
    };
    EXPECT_EQ(title_after(GetParam().back, "second"), "\"second\"");
    EXPECT_EQ(title_after(GetParam().back, "first"), "\"first\"");
    EXPECT_EQ(title_after(GetParam().forward, "second"), "\"second\"");
  });
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, History,
    testing::Values(HistoryCase{"AltArrows", [](AppDriver& app) { app.keys("alt+Left"); },
                                [](AppDriver& app) { app.keys("alt+Right"); }},
                    HistoryCase{"MouseButtons", [](AppDriver& app) { click_at(app, 200, 200, 8); },
                                [](AppDriver& app) { click_at(app, 200, 200, 9); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::e2e
