// What a page pays per request: serving local content, parsing a bridge call, deciding on it.
#include "bridge/access_table.hpp"
#include "bridge/authorizer.hpp"
#include "bridge/callback_script.hpp"
#include "bridge/scheme_handler.hpp"
#include "content/local_content_server.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace morvane;

// Times one respond() call per iteration for a nested path carrying a query string; the server is
// const and built once outside the loop, so its construction is not counted.
void LocalContentFallbackPage(benchmark::State& state) {
  const content::LocalContentServer server("https://chat.morvane.com");
  for (auto _ : state) benchmark::DoNotOptimize(server.respond("bridge://localhost/some/deep/path?x=1"));
}
BENCHMARK(LocalContentFallbackPage);

// The request is built once with a JSON body and all five headers; every iteration parses that
// same request. The URL path is percent-encoded, %3A being ':' and %7C being '|', so the command
// reads plugin:shell|open.
void ParseBridgeRequest(benchmark::State& state) {
  bridge::SchemeRequest request;
  request.method = "POST";
  request.url = "ipc://localhost/plugin%3Ashell%7Copen";
  request.headers = {{"Content-Type", "application/json"},
                     {"Bridge-Invoke-Key", "abcdefghijABCDEFGHIJ"},
                     {"Origin", "https://chat.morvane.com"},
                     {"Bridge-Callback", "123456"},
                     {"Bridge-Error", "654321"}};
  const std::string body = R"({"path":"https://example.com/a/long/link?with=query"})";
  request.body.assign(body.begin(), body.end());
  for (auto _ : state) benchmark::DoNotOptimize(bridge::handle_scheme_request(request));
}
BENCHMARK(ParseBridgeRequest);

// The UI thread's whole share of a refused call: screening its head and building the answer.
void RefuseFromTheHead(benchmark::State& state) {
  // The authorizer runs its tasks inline and its plug-in lookup always yields nullptr, so no
  // thread hand-off and no plug-in work enter the timing. The invoke key in the headers matches
  // the authorizer's key, so the key check passes and the time covers the head screening and the
  // refusal answer.
  auto table = bridge::build_access_table("https://chat.morvane.com/");
  const bridge::Authorizer authorizer(std::move(*table), "abcdefghijABCDEFGHIJ", [](auto task) { task(); },
                                      [](std::string_view) { return nullptr; });
  bridge::SchemeRequest request;
  request.method = "POST";
  request.url = "ipc://localhost/plugin%3Aapp%7Cversion";
  request.headers = {{"Content-Type", "application/json"},
                     {"Bridge-Invoke-Key", "abcdefghijABCDEFGHIJ"},
                     {"Origin", "https://chat.morvane.com"},
                     {"Bridge-Callback", "123456"},
                     {"Bridge-Error", "654321"}};
  for (auto _ : state)
    benchmark::DoNotOptimize(bridge::screen_scheme_request(
        request, [&](std::string_view key) { return authorizer.key_is_current(key); },
        [&](const bridge::CommandCall& call) { return authorizer.refusal(call); }));
}
BENCHMARK(RefuseFromTheHead);

// Each iteration makes two lookups, one for a local-content origin and one for the service's
// remote origin, so the reported time is the sum of both.
void ResolveAccess(benchmark::State& state) {
  auto table = bridge::build_access_table("https://chat.morvane.com/");
  const bridge::Authorizer authorizer(std::move(*table), "key", [](auto task) { task(); },
                                      [](std::string_view) { return nullptr; });
  const auto remote = bridge::call_origin_of("https://chat.morvane.com/chat/1");
  for (auto _ : state) {
    benchmark::DoNotOptimize(authorizer.resolve_access("plugin:window|inner_size", "main", "main",
                                                       bridge::CallOrigin::local_content()));
    benchmark::DoNotOptimize(authorizer.resolve_access("plugin:shell|open", "main", "main", remote));
  }
}
BENCHMARK(ResolveAccess);

void AnswerScriptLargeJson(benchmark::State& state) {
  std::string json = "[";
  for (int i = 0; i < 4000; ++i) json += "\"item\\u2028" + std::to_string(i) + "\",";
  json.back() = ']';
  for (auto _ : state) benchmark::DoNotOptimize(bridge::answer_script(1, 2, bridge::JsonAnswer{json}));
}
BENCHMARK(AnswerScriptLargeJson);

}  // namespace
