// Turns one text file (a page script) into a C++ source that defines
// `const std::string_view <namespace>::<name>` holding its bytes.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: embed_text <namespace> <name> <input> <output.cpp>\n";
    return 2;
  }
  std::ifstream in(argv[3], std::ios::binary);
  if (!in) {
    std::cerr << "embed_text: cannot read " << argv[3] << "\n";
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::ofstream out(argv[4], std::ios::binary);
  out << "// Generated from " << argv[3] << "; do not edit.\n#include <string_view>\n"
      << "namespace " << argv[1] << " {\nstatic constexpr char data[] =\n\"";
  // Octal escapes for every byte: safe for any content, including UTF-8 and quotes.
  size_t column = 0;
  for (unsigned char c : text) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\%03o", c);
    out << escaped;
    if (++column % 32 == 0) out << "\"\n\"";
  }
  out << "\";\nextern const std::string_view " << argv[2] << ";\nconst std::string_view " << argv[2]
      << "{data, " << text.size() << "};\n}\n";
  return out ? 0 : 1;
}
