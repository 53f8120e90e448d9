// The desktop's tests run inside one application (offscreen, without a
// display), the window's own kind.
#include <gtest/gtest.h>

#include "desktop_application.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  orv::desktop::DesktopApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
