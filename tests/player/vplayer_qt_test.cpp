// SPDX-License-Identifier: GPL-3.0-or-later
// The component inside a Qt application whose platform has no X11 windows (offscreen, as
// the window tests run): it finds the window but has nothing to embed into, so it plays
// without video output and adds no widget.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/message_pump.h"
#include "player/player_params.h"
#include "player_test_support.h"

namespace quillet {
namespace {

bool WaitSignalled(int fd) {
  pollfd done{fd, POLLIN, 0};
  if (fd < 0 || poll(&done, 1, 20000) != 1) return false;
  std::uint64_t count = 0;
  return read(fd, &count, sizeof count) == sizeof count;
}

TEST(VPlayerQtTest, OffscreenApplicationPlaysWithoutVideoOutput) {
  const testing::TestMedia& media = testing::TestMedia::Get();
  ASSERT_EQ(media.error, "");
  // Qt would otherwise make a runtime folder of its own under /tmp.
  testing::TempFolder runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().c_str());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "vplayer_qt_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Quillet player test");
  window.resize(640, 480);
  window.show();
  QApplication::processEvents();

  void* library = dlopen(QUILLET_RUNTIME_DIR "vplayer.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<PlayerEntry>(dlsym(library, kPlayerEntryName));
  auto move = reinterpret_cast<PlayerMoveEntry>(dlsym(library, kPlayerMoveEntryName));
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(move, nullptr);

  MessagePipe pipe;
  PlayerParams params{};
  params.hwndParent = pipe.WindowHandle();
  std::strcpy(params.title, "Quillet player test");
  params.x = 12;
  params.y = 96;
  params.width = 420;
  params.height = 280;
  std::strcpy(params.sourcePath, media.video.c_str());
  params.command = kPlayerOpen;
  entry(&params);
  EXPECT_TRUE(WaitSignalled(params.hDone));
  EXPECT_EQ(LoadResultOf(params), 1);
  EXPECT_EQ(params.videoWidth, 320);
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());

  move();
  params.command = kPlayerClose;
  entry(&params);
  EXPECT_TRUE(WaitSignalled(params.hDone));
  dlclose(library);
  QApplication::processEvents();
}

}  // namespace
}  // namespace quillet
