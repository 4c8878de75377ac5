// Writes the Unicode character classes that pattern escapes stand for (\w, \d, \s and their
// complements) as regular-expression class bodies, from the Unicode data of the ICU on the
// build machine. Usage: unicode_classes <output.cpp>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct ClassDefinition {
  const char* name;
  const char* set;  // ICU set syntax
};

// \w: alphabetic, marks, decimal numbers, connector punctuation and the two join controls.
constexpr ClassDefinition classes[] = {
    {"word", "[[:Alphabetic:][:M:][:Nd:][:Pc:][:Join_Control:]]"},
    {"digit", "[:Nd:]"},
    {"space", "[:White_Space:]"},
};

// "\x{41}-\x{5a}\x{5f}..." for every range of the set.
std::string class_body(const icu::UnicodeSet& set) {
  std::string body;
  char range[40];
  for (int32_t i = 0; i < set.getRangeCount(); ++i) {
    const UChar32 start = set.getRangeStart(i);
    const UChar32 end = set.getRangeEnd(i);
    if (start == end)
      std::snprintf(range, sizeof range, "\\x{%x}", static_cast<unsigned>(start));
    else
      std::snprintf(range, sizeof range, "\\x{%x}-\\x{%x}", static_cast<unsigned>(start), static_cast<unsigned>(end));
    body += range;
  }
  return body;
}

void write_constant(std::ostream& out, const std::string& name, const std::string& body) {
  out << "extern const std::string_view " << name << ";\nconst std::string_view " << name << " =\n    \"";
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\') out << '\\';
    out << body[i];
    if (i % 100 == 99) out << "\"\n    \"";
  }
  out << "\";\n\n";
}

// The word class again as code point ranges, for telling word characters apart at run time.
void write_ranges(std::ostream& out, const std::string& name, const icu::UnicodeSet& set) {
  out << "extern const std::span<const CodePointRange> " << name << ";\nconstexpr CodePointRange " << name
      << "_table[] = {\n";
  for (int32_t i = 0; i < set.getRangeCount(); ++i)
    out << "    {0x" << std::hex << set.getRangeStart(i) << ", 0x" << set.getRangeEnd(i) << std::dec << "},\n";
  out << "};\nconst std::span<const CodePointRange> " << name << " = " << name << "_table;\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: unicode_classes <output.cpp>\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Generated from the Unicode " << U_UNICODE_VERSION << " data of ICU " << U_ICU_VERSION
      << "; do not edit.\n#include \"shell/unicode_classes.hpp\"\n\nnamespace morvane::shell::unicode {\n\n";
  for (const auto& definition : classes) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString::fromUTF8(definition.set), status);
    if (U_FAILURE(status)) {
      std::cerr << "unicode_classes: " << definition.set << ": " << u_errorName(status) << "\n";
      return 1;
    }
    write_constant(out, definition.name, class_body(set));
    if (std::string(definition.name) == "word") write_ranges(out, "word_ranges", set);
    // Surrogates never occur in UTF-8 text, so the complements leave them out.
    set.complement().remove(0xd800, 0xdfff);
    write_constant(out, std::string("not_") + definition.name, class_body(set));
  }
  out << "}  // namespace morvane::shell::unicode\n";
  return out ? 0 : 1;
}
