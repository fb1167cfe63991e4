#pragma once

// A fresh stand-in world for each test of frmFire: the records and script
// are cleared before the window is made, and the window is made on demand so
// a test can script the client size or GDI+ first.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emberlux/frmFire.h"
#include "tests/standins/standins.h"

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() { standins::Reset(); }
  ~WindowTest() override {
    form.reset();
    standins::Reset();
  }

  standins::Script& script() { return standins::GetScript(); }

  // Creates the window and raises its Load.
  frmFire& Load() {
    form = std::make_unique<frmFire>();
    standins::Load(*form);
    return *form;
  }

  // Calls recorded since the last ClearCalls.
  static std::vector<std::string> Calls() { return standins::Calls(); }

  std::unique_ptr<frmFire> form;
};
