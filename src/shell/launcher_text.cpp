/*
 * Builds the failure text for a program run, putting each word in quotes with every byte outside
 * printable ASCII shown as an escape.
 */
#include "shell/launcher_text.hpp"

namespace morvane::shell {

std::string quoted_word(std::string_view word) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte >= 0x7f) {
          out += "\\x";
          // Two lowercase hex digits, high nibble first: byte 0xc3 gives \xc3, and byte 0x7f gives
          // \x7f.
          out += hex[byte >> 4];
          out += hex[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string launcher_failure(const std::vector<std::string>& command, int wait_status) {
  std::string text = "Launcher";
  for (const auto& word : command) text += " " + quoted_word(word);
  return text + " failed with WaitStatus(" + std::to_string(wait_status) + ")";
}

}  // namespace morvane::shell
