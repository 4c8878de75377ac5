// Checks a service address with the app's own rule: reads it from the file named by the first
// argument (so every byte arrives as written), prints the app's message and fails when refused.
#include "config/service_address.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream file(argv[1], std::ios::binary);
  const std::string address{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (auto valid = morvane::config::check_service_address(address); !valid) {
    std::printf("%s\n", valid.error().c_str());
    return 1;
  }
  return 0;
}
