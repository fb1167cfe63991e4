// A form that writes each key code its KeyDown event gets to standard error,
// one a line, and unloads on Q: what the terminal's keys reach.

#include <cstdio>

#include "platform/form.h"

namespace {

class KeyForm : public platform::Form {
 public:
  KeyForm() : Form(platform::FormProperties{}) {}
  void Form_KeyDown(int keyCode) override {
    std::fprintf(stderr, "%d\n", keyCode);
    if (keyCode == 'Q') Unload();
  }
};

}  // namespace

int main() {
  KeyForm form;
  return platform::Run(form);
}
