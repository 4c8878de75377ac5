// Morvane: the desktop window of the service. It takes no arguments and reads no settings: everything
// it needs is compiled in.
#include "app/application.hpp"
#include "platform/gtk/gtk_platform.hpp"

#include <cstdlib>

int main() {
  morvane::platform::gtk::GtkPlatform platform;
  const int status = morvane::app::Application::run(platform);
  std::exit(status);
}
