// fire-saver's host window destroyed at moments spread over its start-up
// and first frames, many times: whatever the saver was doing (asking about
// the window, adopting it, making its graphics context and shared-memory
// image, drawing), it ends with one line and status 0 if the window was
// there when it started, or 1 with "there is no window" if it never saw
// it; never with Xlib's report of an X error.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "support/process.h"
#include "support/x_display.h"
#include "support/xvfb_server.h"
// After the support headers: Xlib defines Status as a macro.
#include <X11/Xlib.h>

namespace {

using namespace gui_test;

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

TEST(SaverHostGone, AtAnyMomentEndsItWithOneLine) {
  XvfbServer server("640x480x24");
  XDisplay display(server.Display());
  Display* x = display.Handle();
  // The moments are drawn from a fixed seed, so a failing run can be
  // repeated; they cover the start-up (0-90 ms after the start) densely
  // and the first frames more sparsely.
  std::mt19937 random(20270103);
  std::uniform_int_distribution<int> early(0, 90);
  std::uniform_int_distribution<int> later(90, 400);
  int gone = 0;
  int neverThere = 0;
  for (int run = 0; run < 60 && !testing::Test::HasFailure(); ++run) {
    const int delay = run % 4 == 3 ? later(random) : early(random);
    const Window host = XCreateSimpleWindow(x, DefaultRootWindow(x), 10, 10, 200, 150, 0, 0, 0x00336699);
    XMapWindow(x, host);
    XSync(x, False);
    char errName[] = "/tmp/fire-saver-host-gone-XXXXXX";
    const int err = mkstemp(errName);
    ASSERT_GE(err, 0);
    unlink(errName);
    Environment environment = server.ProgramEnvironment();
    environment.emplace_back("XSCREENSAVER_WINDOW", std::to_string(host));
    Process saver = Process::Spawn({FIRE_SAVER_EXECUTABLE}, environment, {{err, 2}});
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    XDestroyWindow(x, host);
    XSync(x, False);
    const auto status = saver.WaitForExit(std::chrono::seconds(20));
    const std::string said = ReadAll(err);
    close(err);
    ASSERT_TRUE(status.has_value()) << "run " << run << " (" << delay << " ms): still running";
    ASSERT_TRUE(status->exited) << "run " << run << " (" << delay << " ms): " << status->Describe() << "\n" << said;
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", host);
    const std::string line = said.substr(0, said.find('\n') + 1);
    EXPECT_EQ(said, line) << "run " << run << " (" << delay << " ms): more than one line";
    if (status->code == 0) {
      ++gone;
      EXPECT_EQ(said, std::string("fire-saver: the window ") + hex + " it drew in has gone\n")
          << "run " << run << " (" << delay << " ms)";
    } else {
      ++neverThere;
      EXPECT_EQ(status->code, 1);
      EXPECT_EQ(said, std::string("fire-saver: cannot draw in the window: there is no window ") + hex + "\n")
          << "run " << run << " (" << delay << " ms)";
    }
  }
  RecordProperty("gone", gone);
  RecordProperty("never_there", neverThere);
}

}  // namespace
