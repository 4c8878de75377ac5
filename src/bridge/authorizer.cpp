/*
 * Decides, for each page call, whether it may reach a native plug-in, and then sends it there.
 * handle_call checks the invoke key first. decide then classifies the caller with call_origin_of,
 * asks resolve_access for the grants that match, splits the plug-in name from the command and
 * looks the plug-in up. A refusal becomes an error answer; otherwise the plug-in runs with the
 * matching grants, either inline or through the task runner. refusal reuses decide, so a call can
 * be turned away before its body matters. The table is only read after construction, and
 * resolve_access reads it under the mutex.
 */
#include "bridge/authorizer.hpp"

#include "bridge/channel_plugin.hpp"
#include "bridge/label_glob.hpp"
#include "bridge/url_pattern.hpp"

#include <algorithm>
#include <cstdio>

namespace morvane::bridge {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Takes the same time wherever the first difference is, so a page cannot guess the key byte by byte.
bool keys_equal(std::string_view given, std::string_view expected) {
  // A length mismatch marks a difference up front, and the loop still runs over the whole expected
  // key, reading 0 past the end of a shorter given key; for "ab" against "abc" it runs three times
  // and returns false.
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>((i < given.size() ? given[i] : 0) ^ expected[i]);
  return difference == 0;
}

// Both local: match. One local and one remote: no match, so a grant for remote URLs never covers
// local content, and the reverse. Both remote: the grant's pattern is parsed on each check, and a
// pattern that fails to parse matches nothing.
bool origin_matches(const CommandGrant& grant, const CallOrigin& origin) {
  if (!grant.remote_url || !origin.remote_url) return !grant.remote_url && !origin.remote_url;
  auto pattern = UrlPattern::parse(*grant.remote_url);
  return pattern && pattern->matches(*origin.remote_url);
}

// A grant applies when any of its webview patterns matches the webview label or any of its window
// patterns matches the window label; a grant with both lists empty matches no caller.
bool labels_match(const CommandGrant& grant, std::string_view window_label, std::string_view webview_label) {
  auto matches = [](std::string_view label) {
    return [label](const std::string& pattern) { return label_matches(pattern, label); };
  };
  return std::ranges::any_of(grant.webviews, matches(webview_label)) ||
         std::ranges::any_of(grant.windows, matches(window_label));
}

struct PluginCommand {
  std::string plugin;
  std::string command;
};

// "plugin:<plugin>|<command>[|ignored...]"; none for an application command.
std::optional<PluginCommand> split_plugin_command(std::string_view name) {
  // "plugin:shell|open|x" gives plugin "shell" and command "open"; "plugin:shell" alone gives
  // plugin "shell" with an empty command.
  if (!name.starts_with(kPluginPrefix)) return std::nullopt;
  name.remove_prefix(kPluginPrefix.size());
  auto bar = name.find('|');
  if (bar == std::string_view::npos) return PluginCommand{std::string(name), ""};
  auto rest = name.substr(bar + 1);
  return PluginCommand{std::string(name.substr(0, bar)), std::string(rest.substr(0, rest.find('|')))};
}

}  // namespace

Authorizer::Authorizer(AccessTable table, std::string invoke_key, TaskRunner run_task, PluginLookup find_plugin)
    : table_(std::move(table)),
      invoke_key_(std::move(invoke_key)),
      run_task_(std::move(run_task)),
      find_plugin_(std::move(find_plugin)) {}

std::optional<std::vector<CommandGrant>> Authorizer::resolve_access(std::string_view command,
                                                                    std::string_view window_label,
                                                                    std::string_view webview_label,
                                                                    const CallOrigin& origin) const {
  std::lock_guard lock(mutex_);
  // Denials are checked first and win. A deny grant needs only its origin to match, not the
  // labels, so one matching deny refuses the command for every window and webview of that origin.
  if (auto denied = table_.denied.find(command); denied != table_.denied.end())
    if (std::ranges::any_of(denied->second, [&](const CommandGrant& grant) { return origin_matches(grant, origin); }))
      return std::nullopt;

  // A command missing from the allowed map is refused, and so is one with no grant matching both
  // origin and labels; the kept grants stay in table order and go to the plug-in.
  auto allowed = table_.allowed.find(command);
  if (allowed == table_.allowed.end()) return std::nullopt;
  std::vector<CommandGrant> kept;
  for (const auto& grant : allowed->second)
    if (origin_matches(grant, origin) && labels_match(grant, window_label, webview_label)) kept.push_back(grant);
  if (kept.empty()) return std::nullopt;
  return kept;
}

bool Authorizer::key_is_current(std::string_view key) const { return keys_equal(key, invoke_key_); }

bool Authorizer::admits_key(std::string_view key) const {
  if (key_is_current(key)) return true;
  std::fputs("morvane: dropped a bridge call whose invoke key does not match this run's key\n", stderr);
  return false;
}

Authorizer::Decision Authorizer::decide(const CommandCall& call) const {
  CallOrigin origin = call_origin_of(call.url);
  auto grants = resolve_access(call.command, call.window_label, call.webview_label, origin);
  auto plugin_command = split_plugin_command(call.command);

  // Channel data goes only to the page the channel was given to, so its fetch is never authorized.
  bool authorization_applies = call.command != kChannelFetchCommand &&
                               (plugin_command || !origin.is_local() || table_.app_manifest);
  // Authorization is skipped only for the channel fetch, or for an app command from local content
  // when the app catalogues no permissions. Such a call goes on without grants, and an app command
  // then ends at "not found" below.
  if (authorization_applies && !grants) return error_text("Command " + call.command + " not allowed by ACL");
  // The app registers no commands of its own.
  if (!plugin_command) return error_text("Command " + call.command + " not found");
  auto plugin = find_plugin_(plugin_command->plugin);
  if (!plugin) return error_text("plugin " + plugin_command->plugin + " not found");
  // When authorization was skipped the grants may be absent, so the plug-in gets an empty list.
  return Dispatch{std::move(plugin), std::move(plugin_command->command), grants.value_or(std::vector<CommandGrant>{})};
}

std::optional<CommandAnswer> Authorizer::refusal(const CommandCall& call) const {
  // Runs the same decision as handle_call, so the error answer here is the one handle_call would
  // send for the same name and caller.
  auto decision = decide(call);
  if (auto* answer = std::get_if<CommandAnswer>(&decision)) return std::move(*answer);
  return std::nullopt;
}

void Authorizer::handle_call(CommandCall call, Responder respond, Run run) {
  // A wrong key gets no answer at all, so respond is never called on this path.
  if (!admits_key(call.invoke_key)) return;

  auto decision = decide(call);
  if (auto* answer = std::get_if<CommandAnswer>(&decision)) {
    respond(std::move(*answer));
    return;
  }
  auto& dispatch = std::get<Dispatch>(decision);
  // From here on the call carries the plug-in's own command name, e.g. "open" rather than
  // "plugin:shell|open".
  call.command = std::move(dispatch.command);
  // respond is copied into the invocation for the plug-in and also kept in the task for the
  // not-found reply.
  PluginInvocation invocation{std::move(call), std::move(dispatch.grants), respond};
  auto task = [plugin = std::move(dispatch.plugin), invocation = std::move(invocation),
               respond = std::move(respond)]() mutable {
    // Copied before handle, which takes the invocation by non-const reference, so the reply names
    // the command as it was dispatched.
    std::string command = invocation.call.command;
    if (!plugin->handle(invocation)) respond(error_text("Command " + command + " not found"));
  };
  // Run::Here executes the plug-in synchronously on the calling thread; otherwise the task runner
  // decides where and when it runs.
  if (run == Run::Here)
    task();
  else
    run_task_(std::move(task));
}

}  // namespace morvane::bridge
