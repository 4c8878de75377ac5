// Links that ask for a new browsing context, clicked in the real engine: which clicks the page's
// link opener takes, what the permission table makes of its open call, and what reaches the
// desktop's opener (a stub script that records its arguments).
#include "app_driver.hpp"
#include "stub_opener.hpp"
#include "test_content.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace morvane::e2e {
namespace {

std::string bracketed(const std::string& address) { return "[" + address + "]"; }

// A page with one link of every kind the opener must tell apart. A document listener, which runs
// after the opener's body listener, records whether the click arrived cancelled and then cancels
// it itself so links the opener lets through never navigate the test page away.
std::string links_page(const std::string& web_link, const std::string& picture_link) {
  const std::string recorder =
      "document.addEventListener('click', (e) => { (window.parent.clicks ||= []).push(e.defaultPrevented); "
      "e.preventDefault(); });";
  return "<!DOCTYPE html><html><body>"
         "<a id=web href='" + web_link + "' target=_blank>web</a>"
         "<a id=picture href='" + picture_link + "' target=_blank>"
         "<img id=image width=20 height=20 src='data:image/gif;base64,R0lGODlhAQABAAAAACw='></a>"
         "<a id=capitals href='https://example.com/capitals' target=_BLANK>capitals</a>"
         "<a id=self href='https://example.com/self' target=_self>self</a>"
         "<a id=top href='https://example.com/top' target=_top>top</a>"
         "<a id=untargeted href='https://example.com/untargeted'>untargeted</a>"
         "<a id=ftp href='ftp://example.com/file' target=_blank>ftp</a>"
         "<a id=data href='data:text/plain,hello' target=_blank>data</a>"
         "<a id=script href='javascript:void(0)' target=_blank>script</a>"
         "<a id=file href='file:///etc/hostname' target=_blank>file</a>"
         "<a id=hrefless target=_blank>no address</a>"
         "<div id=outside>outside any link</div>"
         "<iframe id=frame srcdoc=\"<body><a id=inner href='https://example.com/inner' target=_blank>inner</a>"
         "<script>" + recorder + "</script></body>\"></iframe>"
         "<script>" + recorder +
         // The opener's own call is left unhandled; its refusal surfaces here.
         "window.rejections = [];"
         "window.addEventListener('unhandledrejection', (e) => window.rejections.push(e.reason));"
         "</script></body></html>";
}

// Clicks the element with this id (in the inner frame when `in_frame`) and tells whether the
// click reached the document cancelled: "true", "false", or an error.
std::string click(AppDriver& app, const std::string& id, bool in_frame = false) {
  const std::string document = in_frame ? "document.getElementById('frame').contentDocument" : "document";
  return app.js("window.clicks = [];"
                "const element = " + document + ".getElementById('" + id + "');"
                "if (!element) return 'missing " + id + "';"
                "element.click();"
                "return window.clicks.length === 1 ? window.clicks[0] : window.clicks;");
}

std::string string_result(const std::string& json_text) {
  const auto value = nlohmann::json::parse(json_text, nullptr, false);
  return value.is_string() ? value.get<std::string>() : json_text;
}

const char* const kInvokeOpen =
    "try { return await window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open', {path: %PATH%}); }"
    " catch (error) { return {refused: error}; }";

std::string invoke_open(AppDriver& app, const std::string& path, std::chrono::milliseconds timeout = 15s) {
  std::string body = kInvokeOpen;
  body.replace(body.find("%PATH%"), 6, nlohmann::json(path).dump());
  return app.js(body, timeout);
}

struct LinkCase {
  const char* id;
  bool in_frame;
};

// Clicks the opener must leave to the web view.
constexpr LinkCase kIgnoredLinks[] = {
    {"capitals", false}, {"self", false}, {"top", false},  {"untargeted", false}, {"ftp", false},
    {"data", false},     {"script", false}, {"file", false}, {"hrefless", false}, {"outside", false},
    {"inner", true},
};

void expect_ignored_links_pass_through(AppDriver& app) {
  for (const auto& link : kIgnoredLinks) EXPECT_EQ(click(app, link.id, link.in_frame), "false") << link.id;
}

TEST(LinkOpener, OnTheServicePageQualifyingLinksGoToTheOpenerAndNothingElseDoes) {
  TestServer service;
  StubOpener stub;
  // A relative address resolves against the service page.
  service.page("/", {200, "text/html", links_page("/elsewhere?from=link", "https://example.com/picture?a=1&b=2")});
  const int status = run_app({.service_url = service.url(), .opener = stub.opener()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    expect_ignored_links_pass_through(app);

    EXPECT_EQ(click(app, "web"), "true");
    EXPECT_EQ(click(app, "image"), "true");  // the walk goes up to the anchor around the picture
    const std::vector<std::string> expected{bracketed(service.url("/elsewhere?from=link")),
                                            bracketed("https://example.com/picture?a=1&b=2")};
    app.wait_until([&] { return stub.calls().size() >= expected.size(); }, 10s);
    app.spin(300ms);  // a stray start of an ignored link would show up by now
    auto calls = stub.calls();
    std::ranges::sort(calls);  // the two opens run on workers and may finish in either order
    auto sorted = expected;
    std::ranges::sort(sorted);
    EXPECT_EQ(calls, sorted);

    // The web view went nowhere: same document, no request for the link, no second window.
    EXPECT_EQ(string_result(app.js("return location.href;")), service.url());
    for (const auto& request : service.requests()) EXPECT_NE(request.path, "/elsewhere?from=link");
    EXPECT_EQ(app.js("return window.rejections;"), "[]");
    GList* toplevels = gtk_window_list_toplevels();
    int visible = 0;
    for (GList* node = toplevels; node; node = node->next) visible += gtk_widget_get_visible(GTK_WIDGET(node->data));
    g_list_free(toplevels);
    EXPECT_EQ(visible, 1);
  });
  EXPECT_EQ(status, 0);
}

TEST(LinkOpener, OnAnotherRemoteOriginTheClickIsCancelledAndRefused) {
  TestServer service;
  StubOpener stub;
  service.page("/", {200, "text/html", links_page("https://example.com/service", "https://example.com/p")});
  service.page("/other", {200, "text/html", links_page("https://example.com/other", "https://example.com/p")});
  const int status = run_app({.service_url = service.url(), .opener = stub.opener()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // The same server under another name is another origin, which the table grants nothing.
    const std::string other = "http://localhost:" + std::to_string(service.port()) + "/other";
    ASSERT_TRUE(app.load(other));

    EXPECT_EQ(click(app, "web"), "true");
    EXPECT_EQ(app.wait_js("return window.rejections;", R"(["Command plugin:shell|open not allowed by ACL"])"),
              R"(["Command plugin:shell|open not allowed by ACL"])");
    EXPECT_EQ(invoke_open(app, "https://example.com/direct"),
              R"({"refused":"Command plugin:shell|open not allowed by ACL"})");
    EXPECT_EQ(string_result(app.js("return location.href;")), other);

    // Back on the service page, one granted click; once it is recorded, nothing else may be.
    ASSERT_TRUE(app.load(service.url()));
    EXPECT_EQ(click(app, "web"), "true");
    app.wait_until([&] { return !stub.calls().empty(); }, 10s);
    app.spin(300ms);
    EXPECT_EQ(stub.calls(), std::vector<std::string>{bracketed("https://example.com/service")});
  });
  EXPECT_EQ(status, 0);
}

TEST(LinkOpener, OnLocalContentClicksOpenAndTheOpenPatternDecides) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service</p>"});
  StubOpener stub;
  TestContent content;
  content.add("/test.html", links_page("https://example.com/local?q=%20x#part", "mailto:someone@example.com"));
  const std::string page = "bridge://localhost/test.html";
  const int status = run_app(
      {.service_url = service.url(), .content = content.entries(), .opener = stub.opener()}, [&](AppDriver& app) {
        ASSERT_TRUE(app.wait_loaded(service.url()));
        ASSERT_TRUE(app.load(page));
        expect_ignored_links_pass_through(app);
        EXPECT_EQ(click(app, "web"), "true");
        app.wait_until([&] { return !stub.calls().empty(); }, 10s);
        EXPECT_EQ(click(app, "image"), "true");
        app.wait_until([&] { return stub.calls().size() >= 2; }, 10s);
        app.spin(300ms);
        EXPECT_EQ(stub.calls(), (std::vector<std::string>{bracketed("https://example.com/local?q=%20x#part"),
                                                          bracketed("mailto:someone@example.com")}));
        EXPECT_EQ(app.js("return window.rejections;"), "[]");
        EXPECT_EQ(string_result(app.js("return location.href;")), page);

        // An international telephone number fails the default pattern: a refusal, and no start.
        EXPECT_EQ(invoke_open(app, "tel:+8613800000000"),
                  nlohmann::json({{"refused", R"(Scoped command argument at position 0 was found, but failed )"
                                              R"(regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)"}})
                      .dump());
        // The answer comes once the opener runs, not when it ends: this one waits for the release.
        const std::string slow = "https://example.com/slow";
        EXPECT_EQ(invoke_open(app, slow), "null");
        EXPECT_EQ(stub.calls().size(), 2u) << "the opener had already finished";
        stub.release();
        app.wait_until([&] { return stub.calls().size() >= 3; }, 10s);
        app.spin(200ms);
        EXPECT_EQ(stub.calls(), (std::vector<std::string>{bracketed("https://example.com/local?q=%20x#part"),
                                                          bracketed("mailto:someone@example.com"), bracketed(slow)}));
      });
  EXPECT_EQ(status, 0);
}

// What the service page sends is what it may ask for: an address, never a program, and never a
// value that would reach the opener cut short at a NUL.
TEST(LinkOpener, TheServicePageCannotChooseTheProgramOrCutTheAddressShort) {
  TestServer service;
  StubOpener stub;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service</p>"});
  const std::string pattern_refusal = R"(Scoped command argument at position 0 was found, but failed regex )"
                                      R"(validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
  const std::string program_refusal = "invalid args `with` for command `open`: a remote page cannot choose the program";
  struct Case {
    const char* name;
    const char* arguments;  // script
    std::string refusal;
  };
  const Case cases[] = {
      {"a named program", "{path: 'https://example.com/a', with: 'firefox'}", program_refusal},
      {"a program name that is no program", "{path: 'https://example.com/a', with: 'sh'}", program_refusal},
      {"a NUL inside the address", "{path: 'https://a\\u0000b'}", pattern_refusal},
      {"a NUL before options", "{path: 'https://example.com/\\u0000--help'}", pattern_refusal},
  };
  const int status = run_app({.service_url = service.url(), .opener = stub.opener()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    for (const auto& c : cases) {
      EXPECT_EQ(app.js(std::string("try { return await window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open', ") +
                       c.arguments + "); } catch (error) { return {refused: error}; }"),
                nlohmann::json({{"refused", c.refusal}}).dump())
          << c.name;
    }
    // The one call that may open, as the opener receives it; nothing before it started.
    EXPECT_EQ(invoke_open(app, "https://example.com/ok"), "null");
    app.wait_until([&] { return !stub.calls().empty(); }, 10s);
    app.spin(300ms);
    EXPECT_EQ(stub.calls(), std::vector<std::string>{bracketed("https://example.com/ok")});
  });
  EXPECT_EQ(status, 0);
}

// The opener the real app starts, recorded by a program that writes down how it was started:
// the address as one word, the app's environment, and nothing of the web engine's sockets and
// files, only the standard streams on the null device.
TEST(LinkOpener, TheOpenerGetsTheAddressTheEnvironmentAndNoDescriptorOfTheApp) {
  TestServer service;
  service.page("/", {200, "text/html", links_page("https://example.com/a b?c=\"d\"&e=$(id)", "https://example.com/p")});
  char pattern[] = "/tmp/morvane-recorded-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  std::filesystem::create_symlink(MORVANE_ARGV_RECORDER, dir / "opener");
  setenv("MORVANE_RECORDER_DIR", dir.c_str(), 1);
  setenv("MORVANE_RECORDER_MARK", "from the test \xc3\xa9", 1);
  const auto record = [&](const char* extension) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".argv") continue;
      std::ostringstream text;
      text << std::ifstream(std::filesystem::path(entry.path()).replace_extension(extension)).rdbuf();
      return text.str();
    }
    return std::string();
  };
  const int status = run_app(
      {.service_url = service.url(), .opener = {.opener = (dir / "opener").string(), .program_path = dir.string()}},
      [&](AppDriver& app) {
        ASSERT_TRUE(app.wait_loaded(service.url()));
        EXPECT_EQ(click(app, "web"), "true");
        app.wait_until([&] { return !record(".argv").empty(); }, 10s);
        EXPECT_EQ(record(".argv"), (dir / "opener").string() + '\0' + "https://example.com/a%20b?c=%22d%22&e=$(id)" + '\0');
        std::istringstream info(record(".info"));
        std::vector<std::string> descriptors;
        std::string mark;
        for (std::string line; std::getline(info, line);) {
          if (line.starts_with("fd ")) descriptors.push_back(line);
          if (line.starts_with("mark ")) mark = line.substr(5);
        }
        EXPECT_EQ(descriptors, (std::vector<std::string>{"fd 0 /dev/null", "fd 1 /dev/null", "fd 2 /dev/null"}));
        EXPECT_EQ(mark, "from the test \xc3\xa9");
      });
  EXPECT_EQ(status, 0);
  unsetenv("MORVANE_RECORDER_DIR");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace morvane::e2e
