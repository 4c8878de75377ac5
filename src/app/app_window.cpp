/*
 * Connects one platform window to the application core. Window events become page events sent
 * through the event bus to this window's label, and navigation is decided against the service
 * address and then every plug-in, with outside opens going through the authorizer just like a
 * page's own shell call. Scheme requests take two steps: answer_from_head() serves local content
 * and screens bridge calls on the UI thread, and scheme_request() hands the calls that remain,
 * with their bodies, to the worker pool. Answers come back to the main thread through
 * post_to_main(), and posted script messages take the same worker path, answering by evaluating a
 * script in the page.
 */
#include "app/app_window.hpp"

#include "app/application.hpp"
#include "bridge/callback_script.hpp"
#include "bridge/message_fallback.hpp"
#include "bridge/scheme_handler.hpp"
#include "content/local_content_root.hpp"
#include "content/failure_page.hpp"
#include "content/window_origin.hpp"

#include <cstdio>
#include <memory>
#include <thread>

namespace morvane::app {

// The local-content server is keyed to the origin of the first URL and shares the context's assets
// and security headers, so the application's context must already be built when a window is
// constructed.
AppWindow::AppWindow(Application& app, std::string label, std::string_view first_url)
    : app_(app),
      label_(std::move(label)),
      local_content_(content::window_origin(first_url), app.context().assets,
                     app.context().config.app.security.headers) {}

// Page events of this window are addressed to it by label.
void AppWindow::raise(const webview::PageEvent& event) {
  // A failed send is only logged to standard error; the event itself is lost.
  if (auto sent = app_.events().emit_to(webview::EventTarget::window(label_), event); !sent)
    std::fprintf(stderr, "page event %s not sent: %s\n", event.name.c_str(), sent.error().c_str());
}

// Returns true, letting the platform close the window at once, when no page listens for the close
// event for this label.
bool AppWindow::close_requested() {
  const auto close = webview::close_requested_event();
  if (!app_.events().page_listens(close.name, webview::EventTarget::window(label_))) return true;
  raise(close);  // a page listens: it decides whether the window closes
  return false;
}

// The destroyed event is raised before the webview's listeners are forgotten, so pages still
// registered receive it; the application then removes the window on a later iteration.
void AppWindow::destroyed() {
  raise(webview::destroyed_event());
  app_.events().forget_webview(label_);
  app_.window_destroyed(label_);
}

void AppWindow::resized(std::uint32_t width, std::uint32_t height) { raise(webview::resize_event(width, height)); }

void AppWindow::moved(std::int32_t x, std::int32_t y) { raise(webview::move_event(x, y)); }

void AppWindow::focus_changed(bool focused) { raise(focused ? webview::focus_event() : webview::blur_event()); }

void AppWindow::scale_changed(double scale, std::uint32_t width, std::uint32_t height) {
  raise(webview::scale_change_event(scale, width, height));
}

void AppWindow::theme_changed(bool dark) {
  raise(webview::theme_changed_event(dark ? webview::Theme::Dark : webview::Theme::Light));
}

void AppWindow::drag(webview::DragNotice notice) { raise(webview::drag_event(notice)); }

// A new page starts with none of the listeners the previous page registered.
void AppWindow::page_changed() { app_.events().forget_webview(label_); }

// Any single plug-in's refusal vetoes the URL; with no plug-ins registered, every URL passes.
bool AppWindow::plugins_allow(std::string_view url) {
  for (const auto& plugin : app_.plugins().all())
    if (!plugin->allow_navigation(url)) return false;
  return true;
}

// Plug-ins can only turn a Show decision into Stay; every other outcome is returned as decided,
// and OpenOutside is also passed on to open_outside().
webview::NavigationOutcome AppWindow::navigation_requested(const webview::NavigationAsk& ask) {
  auto outcome = webview::decide_navigation(ask, app_.service_url());
  if (outcome == webview::NavigationOutcome::Show && !plugins_allow(ask.address))
    outcome = webview::NavigationOutcome::Stay;
  if (outcome == webview::NavigationOutcome::OpenOutside) open_outside(std::string(ask.address), std::string(ask.page));
  return outcome;
}

// The same road as the link opener's click: the shell plug-in's `open`, authorized for the page
// that asked, so the open pattern and the page's grants decide exactly as for a link.
void AppWindow::open_outside(std::string address, std::string page) {
  // The call's url is the page that asked, so grants tied to that page's origin apply; both labels
  // are this window's label, as for every call this file builds.
  bridge::CommandCall call;
  call.command = "plugin:shell|open";
  call.url = std::move(page);
  call.body = bridge::Json{{"path", address}};
  call.invoke_key = app_.invoke_key();
  call.window_label = label_;
  call.webview_label = label_;
  // Only refusals are reported. Both the address and the error are dumped with invalid UTF-8
  // replaced rather than thrown on, so an odd address still produces a log line.
  app_.authorizer().handle_call(std::move(call), [address](const bridge::CommandAnswer& answer) {
    constexpr auto replace = bridge::Json::error_handler_t::replace;
    if (const auto* refused = std::get_if<bridge::ErrorAnswer>(&answer))
      std::fprintf(stderr, "not opening %s: %s\n", bridge::Json(address).dump(-1, ' ', false, replace).c_str(),
                   refused->value.dump(-1, ' ', false, replace).c_str());
  });
}

// webview_exists records whether a native window is attached; the platform's header pairs are
// moved one by one into the bridge's header type.
bridge::SchemeRequest AppWindow::bridge_exchange(platform::SchemeRequest request) const {
  bridge::SchemeRequest exchange;
  exchange.method = std::move(request.method);
  exchange.url = std::move(request.url);
  for (auto& [name, value] : request.headers) exchange.headers.add(std::move(name), std::move(value));
  exchange.body = std::move(request.body);
  exchange.webview_exists = native_ != nullptr;
  exchange.window_label = label_;
  exchange.webview_label = label_;
  return exchange;
}

namespace {

platform::SchemeResponse to_platform(bridge::SchemeResponse response) {
  return {.status = response.status, .headers = std::move(response.headers), .body = std::move(response.body)};
}

}  // namespace

// Local content is served from the head alone. A bridge call is screened here, once: without this
// run's key it is dropped, a malformed or refused one is answered, and only a call that may run has
// its body read and comes to scheme_request().
std::optional<platform::SchemeResponse> AppWindow::answer_from_head(const platform::SchemeRequest& head) {
  // The local-content scheme is answered entirely here and never reaches scheme_request().
  if (head.scheme == content::kLocalContentScheme) {
    auto response = local_content_.respond(head.url);
    return platform::SchemeResponse{
        .status = response.status, .headers = std::move(response.headers), .body = std::move(response.body)};
  }
  const auto& authorizer = app_.authorizer();
  // A response (malformed or refused) is returned at once and ScreenedOut becomes a dropped reply.
  // nullopt means the call may run, so its body is read and it comes back through
  // scheme_request().
  auto screening = bridge::screen_scheme_request(
      bridge_exchange(head), [&](std::string_view key) { return authorizer.admits_key(key); },
      [&](const bridge::CommandCall& call) { return authorizer.refusal(call); });
  if (auto* response = std::get_if<bridge::SchemeResponse>(&screening)) return to_platform(std::move(*response));
  if (std::holds_alternative<bridge::ScreenedOut>(screening)) return platform::SchemeResponse{.dropped = true};
  return std::nullopt;
}

void AppWindow::scheme_request(platform::SchemeRequest request, platform::SchemeReply reply) {
  bridge_request(bridge_exchange(std::move(request)), std::move(reply));
}

// A call that passed answer_from_head(), its body read. Parsing a page's body is the worker's job;
// the UI thread only passes it along.
void AppWindow::bridge_request(bridge::SchemeRequest exchange, platform::SchemeReply reply) {
  // The page generation is read on the UI thread when the request arrives, before the work is
  // queued, and is stamped on the call so it stays tied to that page even if the page changes
  // while it waits.
  const auto generation = app_.events().page_generation(label_);
  app_.workers().post([&app = app_, exchange = std::move(exchange), reply = std::move(reply), generation]() mutable {
    // Every reply is posted to the main thread, so the platform's reply callback never runs on a
    // worker.
    auto reply_on_main = [&app, reply](bridge::SchemeResponse response) {
      app.post_to_main([reply, response = std::move(response)]() mutable { reply(to_platform(std::move(response))); });
    };
    // A request that fails to parse yields a response and returns early; otherwise the call is
    // authorized and handled on this worker thread because of Run::Here.
    auto handled = bridge::handle_scheme_request(exchange);
    if (auto* response = std::get_if<bridge::SchemeResponse>(&handled)) {
      reply_on_main(std::move(*response));
      return;
    }
    auto& call = std::get<bridge::CommandCall>(handled);
    call.page_generation = generation;
    app.authorizer().handle_call(
        std::move(call),
        [reply_on_main](bridge::CommandAnswer answer) { reply_on_main(bridge::scheme_answer(std::move(answer))); },
        bridge::Authorizer::Run::Here);
  });
}

void AppWindow::script_message(std::string_view text, std::string_view document_url) {
  // A message without this run's invoke key is dropped silently, before any other check.
  if (!app_.authorizer().admits_key(bridge::posted_invoke_key(text).value_or(""))) return;
  if (document_url.empty()) {
    std::fputs("morvane: dropped a bridge message whose sending document could not be told\n", stderr);
    return;
  }
  // With no native web view attached, the message is ignored.
  if (!native_) return;
  const auto generation = app_.events().page_generation(label_);
  // Copies of the label, text and URL are captured, so the task does not depend on the
  // string_views after this method returns; the application itself is captured by reference.
  app_.workers().post([&app = app_, label = label_, text = std::string(text), url = std::string(document_url),
                       generation] {
    auto call = bridge::parse_posted_message({text, url, label, label});
    // A parse failure is written to the page's console by an evaluated script, since there is no
    // callback to answer.
    if (!call) {
      app.evaluate_in(label, bridge::console_error_script(call.error()));
      return;
    }
    call->page_generation = generation;
    // The callback and error ids are read before the call is moved into handle_call(), because the
    // responder needs them afterwards.
    const auto callback = call->callback;
    const auto error = call->error;
    app.authorizer().handle_call(std::move(*call),
                                 bridge::evaluation_responder(callback, error, [&app, label](std::string script) {
                                   app.evaluate_in(label, std::move(script));
                                 }),
                                 bridge::Authorizer::Run::Here);
  });
}

// Decided from the failed URL and the service address; an empty optional leaves the failure page
// to the platform.
std::optional<content::FailurePage> AppWindow::load_failed_page(const std::string& url) {
  return content::failure_page(url, app_.service_url());
}

}  // namespace morvane::app
