// Reads the window icon PNG and writes a C++ source with its raw RGBA pixels
// (rows top to bottom, 4 bytes per pixel) as morvane::config::default_window_icon().
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: icon_rgba <input.png> <output.cpp>\n";
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::cerr << "icon_rgba: " << image.message << "\n";
    return 1;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::cerr << "icon_rgba: " << image.message << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << "// Generated from " << argv[1] << "; do not edit.\n#include \"config/window_icon.hpp\"\n"
      << "namespace morvane::config {\nnamespace {\nconstexpr unsigned char pixels[] = {";
  for (unsigned char c : pixels) out << static_cast<int>(c) << ',';
  out << "};\n}\nWindowIcon default_window_icon() {\n  return {" << image.width << ", " << image.height
      << ", {pixels, sizeof pixels}};\n}\n}  // namespace morvane::config\n";
  return out ? 0 : 1;
}
