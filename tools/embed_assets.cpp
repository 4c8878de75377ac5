// Builds the content map: every file given becomes one Brotli-compressed entry keyed by its
// path below the root ("/index.html"). The output is a C++ source defining
// morvane::content::embedded_content().
#include <brotli/encode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static std::vector<unsigned char> compress(const std::string& input) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(input.size()) + 64);
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, input.size(),
                             reinterpret_cast<const uint8_t*>(input.data()), &size, out.data())) {
    std::cerr << "embed_assets: Brotli compression failed\n";
    std::exit(1);
  }
  out.resize(size);
  return out;
}

// A C++ string literal holding `text` exactly (file names may hold quotes or backslashes).
static std::string literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\' || c == '?' || c < 0x20 || c >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: embed_assets <output.cpp> <root> [file...]\n";
    return 2;
  }
  const fs::path root = fs::absolute(argv[2]);
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Generated content map; do not edit.\n#include \"content/content_map.hpp\"\n"
      << "namespace morvane::content {\nnamespace {\n";
  std::vector<std::string> keys;
  for (int i = 3; i < argc; ++i) {
    const fs::path file = fs::absolute(argv[i]);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "embed_assets: cannot read " << file << "\n";
      return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const auto packed = compress(bytes);
    out << "constexpr unsigned char entry" << keys.size() << "[] = {";
    for (unsigned char c : packed) out << static_cast<int>(c) << ',';
    out << "};\n";
    keys.push_back("/" + fs::relative(file, root).generic_string());
  }
  out << "constexpr ContentEntry entries[] = {\n";
  for (size_t i = 0; i < keys.size(); ++i)
    out << "  {" << literal(keys[i]) << ", {entry" << i << ", sizeof entry" << i << "}},\n";
  if (keys.empty()) out << "  {}\n";
  out << "};\n}  // namespace\n\nstd::span<const ContentEntry> embedded_content() {\n"
      << "  return {entries, " << keys.size() << "};\n}\n}  // namespace morvane::content\n";
  return out ? 0 : 1;
}
