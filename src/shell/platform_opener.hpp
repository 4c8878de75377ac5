#pragma once
// Where addresses go on this platform: the system opener, the programs a page may name, and
// the command lines that reach them. The one place a port swaps to change how links open.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::shell {

struct PlatformOpener {
  std::string opener;          // opens an address with its default application
  std::string program_path;    // colon-separated directories for named programs; empty: $PATH

  // The application a page means by `name` (any letter case), if it is a known program.
  static std::optional<std::string_view> application_named(std::string_view name);

  std::vector<std::string> default_command(std::string_view address) const;
  // What opens `address` in `application` here; an application with no meaning on this
  // platform gets the default opener.
  std::vector<std::string> named_command(std::string_view application, std::string_view address) const;
};

// The opener of the platform this build runs on.
PlatformOpener system_opener();

}  // namespace morvane::shell
