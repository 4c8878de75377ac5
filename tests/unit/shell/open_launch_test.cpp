// Hostile `open` calls sent the way a page sends them (a bridge scheme request, through the real
// parser, the real permission table and authorizer, into the shell plug-in), each checked against
// what a recorder program says it was started with, or that nothing started at all.
#include "app/worker_pool.hpp"
#include "bridge/access_table.hpp"
#include "bridge/authorizer.hpp"
#include "bridge/scheme_handler.hpp"
#include "shell/shell_plugin.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <variant>

namespace morvane::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kKey = "key-0123456789abcdef";
constexpr std::string_view kServiceAddress = "http://127.0.0.1:8123/";
constexpr std::string_view kServiceOrigin = "http://127.0.0.1:8123";
constexpr std::string_view kLocalOrigin = "bridge://localhost";
constexpr std::string_view kOtherOrigin = "https://elsewhere.example";
// Passed through the environment: a started program must see the app's own.
constexpr std::string_view kMark = "mark \xc3\xa9 $HOME;1";

std::string read_file(const fs::path& file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

// What one started program wrote down about itself.
struct Run {
  std::vector<std::string> argv;
  std::vector<std::string> descriptors;  // "fd <n> <target>"
  std::string executable;
  long session = 0;
  std::string mark;
};

// A scratch folder: `bin/` holds the recorder under every name the launcher may look for, the
// others hold decoys that must never run. Records land in `records/`.
class Programs {
 public:
  Programs() {
    std::string name = (fs::temp_directory_path() / "morvane-launch-XXXXXX").string();
    root_ = ::mkdtemp(name.data());
    for (const char* folder : {"bin", "records", "rel", "dirs/firefox", "noexec"}) fs::create_directories(root_ / folder);
    for (const char* program : {"opener", "xdg-open", "gio", "firefox", "google-chrome", "chromium", "gnome-open",
                                "kde-open", "sh"})
      fs::create_symlink(MORVANE_ARGV_RECORDER, root_ / "bin" / program);
    fs::create_symlink(MORVANE_ARGV_RECORDER, root_ / "firefox");  // in the working directory
    fs::create_symlink(MORVANE_ARGV_RECORDER, root_ / "rel" / "firefox");
    std::ofstream(root_ / "noexec" / "firefox") << "#!/bin/sh\n";
    fs::permissions(root_ / "noexec" / "firefox", fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("MORVANE_RECORDER_DIR", (root_ / "records").c_str(), 1);
    ::setenv("MORVANE_RECORDER_MARK", std::string(kMark).c_str(), 1);
  }
  ~Programs() {
    release();
    fs::remove_all(root_);
  }

  // "<bin>", "<root>" and "<opener>" stand for the folders and the default opener.
  std::string expand(std::string text) const {
    for (const auto& [token, value] : {std::pair{"<opener>", (root_ / "bin" / "opener").string()},
                                       std::pair{"<bin>", (root_ / "bin").string()},
                                       std::pair{"<root>", root_.string()}}) {
      for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, std::string_view(token).size(), value);
    }
    return text;
  }

  PlatformOpener opener(std::string_view search_path = "<bin>") const {
    return {.opener = expand("<opener>"), .program_path = expand(std::string(search_path))};
  }

  std::vector<Run> runs() const {
    std::vector<Run> runs;
    for (const auto& entry : fs::directory_iterator(root_ / "records")) {
      if (entry.path().extension() != ".argv") continue;
      Run run;
      const std::string words = read_file(entry.path());
      for (std::size_t start = 0, end; (end = words.find('\0', start)) != std::string::npos; start = end + 1)
        run.argv.push_back(words.substr(start, end - start));
      std::istringstream info(read_file(fs::path(entry.path()).replace_extension(".info")));
      for (std::string line; std::getline(info, line);) {
        if (line.starts_with("fd ")) run.descriptors.push_back(line);
        if (line.starts_with("exe ")) run.executable = line.substr(4);
        if (line.starts_with("sid ")) run.session = std::stol(line.substr(4));
        if (line.starts_with("mark ")) run.mark = line.substr(5);
      }
      runs.push_back(std::move(run));
    }
    return runs;
  }

  // Anything the recorder left, finished or not.
  bool any_record() const { return !fs::is_empty(root_ / "records"); }

  std::vector<Run> wait_for_runs(std::size_t count) const {
    for (int i = 0; i < 2000 && runs().size() < count; ++i) std::this_thread::sleep_for(10ms);
    return runs();
  }

  void release() const { std::ofstream(root_ / "records" / "release").close(); }

  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// One answer as the page reads it: the call's value, or the text it was rejected with.
struct PageAnswer {
  bool ok = false;
  std::string text;
};

class AnswerSlot {
 public:
  void set(PageAnswer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
    arrived_.notify_all();
  }
  bool ready() {
    std::lock_guard lock(mutex_);
    return answer_.has_value();
  }
  // Generous: a slow machine must not fail a test, only a missing answer may.
  PageAnswer wait() {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, 60s, [&] { return answer_.has_value(); })) return {false, "<no answer>"};
    return *answer_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<PageAnswer> answer_;
};

PageAnswer page_answer(const bridge::SchemeResponse& response) {
  const std::string body(response.body.begin(), response.body.end());
  const bool ok = std::ranges::any_of(response.headers, [](const auto& header) {
    return header.first == "Bridge-Response" && header.second == "ok";
  });
  const auto value = nlohmann::json::parse(body, nullptr, false);
  return {ok, value.is_string() ? value.get<std::string>() : body};
}

// The way from a page's request to the plug-in, as the app builds it.
class Bridge {
 public:
  Bridge(PlatformOpener opener, bridge::Authorizer::TaskRunner run_task = [](std::function<void()> task) { task(); })
      : plugin_(std::make_shared<ShellPlugin>(std::move(opener))),
        authorizer_(*bridge::build_access_table(kServiceAddress), std::string(kKey), std::move(run_task),
                    [this](std::string_view name) -> std::shared_ptr<bridge::Plugin> {
                      return name == "shell" ? plugin_ : nullptr;
                    }) {}

  std::shared_ptr<AnswerSlot> send(std::string_view origin, std::string_view body) {
    bridge::SchemeRequest request;
    request.method = "POST";
    request.url = "ipc://localhost/plugin%3Ashell%7Copen";
    request.headers = {{"Content-Type", "application/json"}, {"Bridge-Invoke-Key", std::string(kKey)},
                       {"Origin", std::string(origin)},     {"Bridge-Callback", "11"},
                       {"Bridge-Error", "12"}};
    request.body.assign(body.begin(), body.end());
    request.window_label = "main";
    request.webview_label = "main";
    auto slot = std::make_shared<AnswerSlot>();
    auto handled = bridge::handle_scheme_request(request);
    if (auto* response = std::get_if<bridge::SchemeResponse>(&handled)) {
      slot->set(page_answer(*response));
    } else {
      authorizer_.handle_call(std::move(std::get<bridge::CommandCall>(handled)), [slot](bridge::CommandAnswer answer) {
        slot->set(page_answer(bridge::scheme_answer(answer)));
      });
    }
    return slot;
  }

 private:
  std::shared_ptr<ShellPlugin> plugin_;
  bridge::Authorizer authorizer_;
};

std::string body_with(const nlohmann::json& arguments) { return arguments.dump(); }
std::string path_body(std::string_view path) { return body_with({{"path", path}}); }
std::string named_body(std::string_view path, std::string_view with) { return body_with({{"path", path}, {"with", with}}); }

using Argv = std::vector<std::string>;
struct Refused {
  std::string text;
};

const std::string pattern_refusal =
    R"(Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
const std::string remote_with_refusal = "invalid args `with` for command `open`: a remote page cannot choose the program";
const std::string not_found = "Scoped shell IO error: No such file or directory (os error 2)";

enum class Caller { Local, Service, Other };

struct LaunchCase {
  std::string name;
  Caller caller;
  std::string body;
  std::variant<Argv, Refused> expected;  // the words started, "<opener>" etc. expanded
  std::string search_path = "<bin>";
  std::string executable = "";  // the file run, when not argv[0] looked up in <bin>
  std::string answer = "null";  // for a started program: what the page is told
};

std::ostream& operator<<(std::ostream& out, const LaunchCase& c) { return out << c.name; }

LaunchCase started(std::string name, std::string body, Argv argv, Caller caller = Caller::Local) {
  return {std::move(name), caller, std::move(body), std::move(argv)};
}
LaunchCase started_failing(std::string name, std::string body, Argv argv, std::string answer) {
  LaunchCase c = started(std::move(name), std::move(body), std::move(argv));
  c.answer = std::move(answer);
  return c;
}
LaunchCase refused(std::string name, std::string body, std::string text, Caller caller = Caller::Local) {
  return {std::move(name), caller, std::move(body), Refused{std::move(text)}};
}
LaunchCase searched(std::string name, std::string search_path, std::variant<Argv, Refused> expected,
                    std::string executable = "") {
  return {std::move(name), Caller::Local, named_body("https://example.com/", "firefox"), std::move(expected),
          std::move(search_path), std::move(executable)};
}

const std::string long_address = "https://example.com/" + std::string(100'000, 'x');
const std::string too_long_address = "https://example.com/" + std::string(200'000, 'x');  // over one argument's limit

const LaunchCase cases[] = {
    // Whatever the address holds, it is one word, byte for byte, and no shell sees it.
    started("web_address", path_body("https://example.com/"), {"<opener>", "https://example.com/"}),
    started("query_and_fragment", path_body("http://a.b/?q=1&r=2#x"), {"<opener>", "http://a.b/?q=1&r=2#x"}),
    started("mail_address", path_body("mailto:someone@example.com"), {"<opener>", "mailto:someone@example.com"}),
    started("telephone_number", path_body("tel:0123456789"), {"<opener>", "tel:0123456789"}),
    started("semicolon_command", path_body("https://a.b/;touch pwned"), {"<opener>", "https://a.b/;touch pwned"}),
    started("command_substitution", path_body("https://a.b/$(touch pwned)"), {"<opener>", "https://a.b/$(touch pwned)"}),
    started("backticks", path_body("https://a.b/`id`"), {"<opener>", "https://a.b/`id`"}),
    started("pipe_and_redirect", path_body("https://a.b/|cat>/tmp/x"), {"<opener>", "https://a.b/|cat>/tmp/x"}),
    started("quotes_and_backslash", path_body("https://a.b/\"'\\"), {"<opener>", "https://a.b/\"'\\"}),
    started("glob_and_tilde", path_body("https://a.b/*?[a]~"), {"<opener>", "https://a.b/*?[a]~"}),
    started("options_after_spaces", path_body("https://a.b/ --help -a Safari"),
            {"<opener>", "https://a.b/ --help -a Safari"}),
    started("line_feed_inside", path_body("https://ab\nc"), {"<opener>", "https://ab\nc"}),
    started("tab", path_body("https://a.b/\tx"), {"<opener>", "https://a.b/\tx"}),
    started("carriage_return", path_body("https://a.b/\rx"), {"<opener>", "https://a.b/\rx"}),
    started("terminal_escape", path_body("https://a.b/\x1b[31m"), {"<opener>", "https://a.b/\x1b[31m"}),
    started("delete_character", path_body("https://a.b/\x7f"), {"<opener>", "https://a.b/\x7f"}),
    started("escaped_nul_stays_text", path_body("https://a.b/%00"), {"<opener>", "https://a.b/%00"}),
    started("accented_host", path_body("https://\xc3\xa9xample.com"), {"<opener>", "https://\xc3\xa9xample.com"}),
    started("right_to_left_override", path_body("https://a.b/\xe2\x80\xaegnp.exe"),
            {"<opener>", "https://a.b/\xe2\x80\xaegnp.exe"}),
    started("emoji", path_body("https://a.b/\xf0\x9f\x98\x80"), {"<opener>", "https://a.b/\xf0\x9f\x98\x80"}),
    started("long_address", path_body(long_address), {"<opener>", long_address}),
    // The Unicode word class after the scheme: letters of every kind, marks, digits, joiners.
    started("roman_numeral_letter", path_body("https://\xe2\x85\xab.example"), {"<opener>", "https://\xe2\x85\xab.example"}),
    started("circled_letter", path_body("https://\xe2\x92\xb6" "b"), {"<opener>", "https://\xe2\x92\xb6" "b"}),
    started("ideographic_zero", path_body("tel:\xe3\x80\x87\xe3\x80\x87"), {"<opener>", "tel:\xe3\x80\x87\xe3\x80\x87"}),
    started("zero_width_non_joiner", path_body("mailto:\xe2\x80\x8cx"), {"<opener>", "mailto:\xe2\x80\x8cx"}),
    started("zero_width_joiner", path_body("mailto:\xe2\x80\x8dx"), {"<opener>", "mailto:\xe2\x80\x8dx"}),
    started("math_bold_letter", path_body("https://\xf0\x9d\x90\x80" "b"), {"<opener>", "https://\xf0\x9d\x90\x80" "b"}),
    started("arabic_indic_digits", path_body("tel:\xd9\xa1\xd9\xa2"), {"<opener>", "tel:\xd9\xa1\xd9\xa2"}),
    started("fullwidth_digits", path_body("tel:\xef\xbc\x91\xef\xbc\x92"), {"<opener>", "tel:\xef\xbc\x91\xef\xbc\x92"}),
    started("combining_mark", path_body("https://\xcc\x81x"), {"<opener>", "https://\xcc\x81x"}),
    // Checked and started are the same value, also when the body names it twice.
    started("duplicate_key_last_wins", R"({"path":"javascript:x","path":"https://a.b/"})", {"<opener>", "https://a.b/"}),

    // Refused before anything starts.
    refused("nul_inside", path_body(std::string("https://a\0b", 11)), pattern_refusal),
    refused("nul_at_end", path_body(std::string("https://ab\0", 11)), pattern_refusal),
    refused("nul_after_scheme", path_body(std::string("https://\0ab", 11)), pattern_refusal),
    refused("nul_then_options", path_body(std::string("https://a.b/\0--help", 19)), pattern_refusal),
    refused("script_address", path_body("javascript:alert(1)"), pattern_refusal),
    refused("file_address", path_body("file:///etc/passwd"), pattern_refusal),
    refused("data_address", path_body("data:text/html,<script>"), pattern_refusal),
    refused("ftp_address", path_body("ftp://example.com/"), pattern_refusal),
    refused("network_share", path_body("smb://host/share"), pattern_refusal),
    refused("capital_scheme", path_body("HTTPS://a.b"), pattern_refusal),
    refused("fullwidth_scheme_letter", path_body("\xef\xbd\x88ttps://a.b"), pattern_refusal),
    refused("leading_space", path_body(" https://a.b"), pattern_refusal),
    refused("leading_line_break", path_body("\r\nhttps://a.b"), pattern_refusal),
    refused("an_option", path_body("--help"), pattern_refusal),
    refused("an_option_with_value", path_body("-a Safari"), pattern_refusal),
    refused("empty_address", path_body(""), pattern_refusal),
    refused("scheme_only", path_body("https://"), pattern_refusal),
    refused("international_telephone", path_body("tel:+123456"), pattern_refusal),
    refused("bracketed_host", path_body("https://[::1]/"), pattern_refusal),
    refused("line_feed_after_one_letter", path_body("https://a\n"), pattern_refusal),
    refused("dash_after_scheme", path_body("https://-x"), pattern_refusal),
    refused("over_one_argument_limit", path_body(too_long_address),
            "Scoped shell IO error: Argument list too long (os error 7)"),
    refused("path_of_wrong_type", body_with({{"path", {"https://a.b"}}}),
            "invalid args `path` for command `open`: type must be string, but is array"),
    refused("path_missing", body_with({{"url", "https://a.b"}}),
            "invalid args `path` for command `open`: command open missing required key path"),

    // Named programs: the Linux command that opens the address there, or the default opener.
    started("with_firefox", named_body("https://a.b/", "firefox"), {"firefox", "https://a.b/"}),
    started("with_chrome_in_capitals", named_body("https://a.b/", "CHROME"), {"google-chrome", "https://a.b/"}),
    started("with_google_chrome", named_body("https://a.b/", "google chrome"), {"google-chrome", "https://a.b/"}),
    started("with_chromium", named_body("https://a.b/", "chromium"), {"chromium", "https://a.b/"}),
    started("with_gio", named_body("https://a.b/", "gio"), {"gio", "open", "https://a.b/"}),
    started("with_xdg_open", named_body("mailto:ab", "xdg-open"), {"xdg-open", "mailto:ab"}),
    started("with_gnome_open", named_body("https://a.b/", "gnome-open"), {"gnome-open", "https://a.b/"}),
    started("with_kde_open", named_body("https://a.b/", "kde-open"), {"kde-open", "https://a.b/"}),
    started("with_safari_gets_default_opener", named_body("https://a.b/", "Safari"), {"<opener>", "https://a.b/"}),
    started("with_open_gets_default_opener", named_body("https://a.b/", "open"), {"<opener>", "https://a.b/"}),
    started("with_start_gets_default_opener", named_body("https://a.b/", "start"), {"<opener>", "https://a.b/"}),
    started("with_wslview_gets_default_opener", named_body("https://a.b/", "wslview"), {"<opener>", "https://a.b/"}),
    started("with_null_is_default", body_with({{"path", "https://a.b/"}, {"with", nullptr}}), {"<opener>", "https://a.b/"}),
    started("with_shell_text_in_address", named_body("https://a.b/$(id) -P x", "firefox"),
            {"firefox", "https://a.b/$(id) -P x"}),
    refused("with_nul_in_name", named_body("https://a.b/", std::string("firefox\0x", 9)), pattern_refusal),
    refused("with_nul_in_address", named_body(std::string("https://a.b/\0", 13), "firefox"), pattern_refusal),
    refused("with_extra_words", named_body("https://a.b/", "firefox --new-window"),
            "invalid args `with` for command `open`: unknown program firefox --new-window"),
    refused("with_relative_path", named_body("https://a.b/", "../bin/firefox"),
            "invalid args `with` for command `open`: unknown program ../bin/firefox"),
    refused("with_absolute_path", named_body("https://a.b/", "/usr/bin/firefox"),
            "invalid args `with` for command `open`: unknown program /usr/bin/firefox"),
    refused("with_a_shell", named_body("https://a.b/", "sh"), "invalid args `with` for command `open`: unknown program sh"),
    refused("with_number", body_with({{"path", "https://a.b/"}, {"with", 5}}),
            "invalid args `with` for command `open`: type must be string, but is number"),
    refused("with_bad_address", named_body("javascript:x", "firefox"), pattern_refusal),
    started_failing("with_failing_program", named_body("https://a.b/exit-3", "xdg-open"),
            {"xdg-open", "https://a.b/exit-3"},
            R"(Scoped shell IO error: Launcher "xdg-open" "https://a.b/exit-3" failed with WaitStatus(768))"),

    // The service's pages may send addresses, never choose the program.
    started("service_default_opener", path_body("https://a.b/"), {"<opener>", "https://a.b/"}, Caller::Service),
    started("service_with_null", body_with({{"path", "https://a.b/"}, {"with", nullptr}}), {"<opener>", "https://a.b/"},
            Caller::Service),
    refused("service_with_firefox", named_body("https://a.b/", "firefox"), remote_with_refusal, Caller::Service),
    refused("service_with_unknown_name", named_body("https://a.b/", "lynx"), remote_with_refusal, Caller::Service),
    refused("service_nul_address", path_body(std::string("https://a\0b", 11)), pattern_refusal, Caller::Service),
    refused("other_origin", path_body("https://a.b/"), "Command plugin:shell|open not allowed by ACL", Caller::Other),

    // Where named programs are looked for: absolute folders only, never the working directory.
    searched("search_dot_and_relative", ".:rel:dirs", Refused{not_found}),
    searched("search_empty_entries", "::", Refused{not_found}),
    searched("search_home_shorthand", "~/bin", Refused{not_found}),
    searched("search_absolute_after_relative", ".:rel:<bin>", Argv{"firefox", "https://example.com/"}),
    searched("search_absolute_with_dot_dot", "<bin>/../bin", Argv{"firefox", "https://example.com/"},
             "<bin>/../bin/firefox"),
    searched("search_skips_a_folder_of_that_name", "<root>/dirs:<bin>", Argv{"firefox", "https://example.com/"}),
    searched("search_skips_a_file_it_cannot_run", "<root>/noexec:<bin>", Argv{"firefox", "https://example.com/"}),
    searched("search_finds_only_a_file_it_cannot_run", "<root>/noexec",
             Refused{"Scoped shell IO error: Permission denied (os error 13)"}),
};

class WorkingDirectory {
 public:
  explicit WorkingDirectory(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

class OpenLaunch : public testing::TestWithParam<LaunchCase> {};

TEST_P(OpenLaunch, StartsExactlyWhatWasChecked) {
  const LaunchCase& c = GetParam();
  const Programs programs;
  const WorkingDirectory in_decoys(programs.root());  // where a relative search would find them
  const std::string_view origin = c.caller == Caller::Local     ? kLocalOrigin
                                  : c.caller == Caller::Service ? kServiceOrigin
                                                                : kOtherOrigin;
  {
    Bridge bridge(programs.opener(c.search_path));
    const PageAnswer answer = bridge.send(origin, c.body)->wait();

    if (const auto* argv = std::get_if<Argv>(&c.expected)) {
      EXPECT_EQ(answer.ok, c.answer == "null") << answer.text;
      EXPECT_EQ(answer.text, c.answer);
      const auto runs = programs.wait_for_runs(1);
      ASSERT_EQ(runs.size(), 1u);
      Argv expanded;
      for (const auto& word : *argv) expanded.push_back(programs.expand(word));
      EXPECT_EQ(runs[0].argv, expanded);
      const std::string executable =
          c.executable.empty() ? (expanded[0].contains('/') ? expanded[0] : programs.expand("<bin>/") + expanded[0])
                               : programs.expand(c.executable);
      EXPECT_EQ(runs[0].executable, executable);
      EXPECT_EQ(runs[0].descriptors, (std::vector<std::string>{"fd 0 /dev/null", "fd 1 /dev/null", "fd 2 /dev/null"}));
      EXPECT_EQ(runs[0].mark, kMark);
    } else {
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.text, std::get<Refused>(c.expected).text);
      EXPECT_FALSE(programs.any_record());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HostileCalls, OpenLaunch, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

// Bodies the parser refuses never reach the plug-in.
TEST(OpenLaunchBodies, MalformedTextStartsNothing) {
  const Programs programs;
  Bridge bridge(programs.opener());
  const std::vector<std::pair<std::string, std::string>> bodies{
      {"invalid UTF-8", "{\"path\":\"https://a.b/\xff\"}"},
      {"lone surrogate", R"({"path":"https://a.b/\ud800"})"},
      {"truncated", R"({"path":"https://a.b/)"},
  };
  for (const auto& [name, body] : bodies) {
    const PageAnswer answer = bridge.send(kLocalOrigin, body)->wait();
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_NE(answer.text, "<no answer>") << name;
  }
  EXPECT_FALSE(programs.any_record());
}

// A program started on purpose keeps none of the app's descriptors, and the default opener
// runs in a session of its own.
TEST(OpenLaunchChildren, GetOnlyTheStandardStreamsOnTheNullDevice) {
  const Programs programs;
  const int inherited = ::open("/etc/hostname", O_RDONLY);  // not close-on-exec on purpose
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  ASSERT_GE(inherited, 0);

  Bridge bridge(programs.opener());
  EXPECT_EQ(bridge.send(kLocalOrigin, path_body("https://a.b/default"))->wait().text, "null");
  EXPECT_EQ(bridge.send(kLocalOrigin, named_body("https://a.b/named", "firefox"))->wait().text, "null");
  const auto runs = programs.wait_for_runs(2);
  ASSERT_EQ(runs.size(), 2u);
  for (const auto& run : runs) {
    EXPECT_EQ(run.descriptors, (std::vector<std::string>{"fd 0 /dev/null", "fd 1 /dev/null", "fd 2 /dev/null"}))
        << run.argv.back();
    if (run.argv.back() == "https://a.b/default")
      EXPECT_NE(run.session, static_cast<long>(::getsid(0)));
    else
      EXPECT_EQ(run.session, static_cast<long>(::getsid(0)));
  }
  ::close(inherited);
  ::close(channel[0]);
  ::close(channel[1]);
}

// Two browsers the user keeps open hold no worker: with two workers both busy waiting, other
// calls would queue behind them until a browser closed.
TEST(OpenLaunchChildren, RunningNamedProgramsDoNotDelayOtherCalls) {
  const Programs programs;
  app::WorkerPool workers([](std::string error) { ADD_FAILURE() << "a task failed: " << error; }, 2);
  Bridge bridge(programs.opener(), [&workers](std::function<void()> task) { workers.post(std::move(task)); });

  auto first = bridge.send(kLocalOrigin, named_body("https://a.b/hold-until-released/1", "firefox"));
  auto second = bridge.send(kLocalOrigin, named_body("https://a.b/hold-until-released/2", "chromium"));
  ASSERT_EQ(programs.wait_for_runs(2).size(), 2u);  // both running, both waiting for the release

  EXPECT_EQ(bridge.send(kLocalOrigin, path_body("https://a.b/meanwhile"))->wait().text, "null");
  EXPECT_EQ(bridge.send(kLocalOrigin, path_body("javascript:x"))->wait().text, pattern_refusal);
  EXPECT_FALSE(first->ready());  // still running: answered only once they exit
  EXPECT_FALSE(second->ready());

  programs.release();
  EXPECT_EQ(first->wait().text, "null");
  EXPECT_EQ(second->wait().text, "null");
}

}  // namespace
}  // namespace morvane::shell
