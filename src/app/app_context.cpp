/*
 * Builds the AppContext, running each construction step in order and stopping at the first failure
 * with that step's error text. The threaded variant runs the same builder on a pthread with an 8
 * MiB stack and joins it before returning, so the caller blocks until the context exists or has
 * failed. A failure during construction is reported from the building thread itself; the caller
 * only gets back the kind and message.
 */
#include "app/app_context.hpp"

#include "app/fatal_error.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>

namespace morvane::app {

// The configuration is built before the access table; when it fails the table is never built and
// its error is returned as is.
std::expected<AppContext, std::string> build_app_context(std::string_view service_url,
                                                         std::span<const content::ContentEntry> content) {
  auto configuration = config::build_configuration(service_url);
  if (!configuration) return std::unexpected(configuration.error());
  auto access = bridge::build_access_table(service_url);
  if (!access) return std::unexpected(access.error());
  return AppContext{std::move(configuration->config), std::move(configuration->package), content::ContentMap(content),
                    config::default_window_icon(), std::move(*access)};
}

namespace {

constexpr size_t kContextStackSize = 8 * 1024 * 1024;

// Lives on the caller's stack and is read only after pthread_join, so the worker's write to result
// has finished by the time it is read.
struct ContextJob {
  std::string_view service_url;
  std::span<const content::ContentEntry> content;
  std::optional<std::expected<AppContext, std::string>> result;
};

void* run_context_job(void* raw) {
  pthread_setname_np(pthread_self(), "app-context");
  auto* job = static_cast<ContextJob*>(raw);
  job->result = build_app_context(job->service_url, job->content);
  // A failed construction is reported here on the building thread, in addition to being returned
  // through result.
  if (!*job->result) report_fatal(job->result->error());  // this thread's own report
  return nullptr;
}

}  // namespace

std::expected<AppContext, ContextThreadError> build_app_context_on_thread(
    std::string_view service_url, std::span<const content::ContentEntry> content) {
  ContextJob job{service_url, content, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A failure to set the stack size skips pthread_create; either call's error number becomes a
  // ThreadStart error made of its strerror text followed by "(os error N)".
  int error = pthread_attr_setstacksize(&attr, kContextStackSize);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attr, run_context_job, &job);
  pthread_attr_destroy(&attr);
  if (error != 0)
    return std::unexpected(ContextThreadError{ContextThreadError::Kind::ThreadStart,
                                              std::string(std::strerror(error)) + " (os error " +
                                                  std::to_string(error) + ")"});
  pthread_join(thread, nullptr);
  // result stays empty only when the thread never assigned it; that case reports "no result".
  if (!job.result || !*job.result)
    return std::unexpected(ContextThreadError{ContextThreadError::Kind::Construction,
                                              job.result ? job.result->error() : "no result"});
  return std::move(**job.result);
}

}  // namespace morvane::app
