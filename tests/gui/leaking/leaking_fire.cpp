// Fire with one leak of its own, for the sanitize build's tests: a block
// allocated here and dropped before the window opens. LeakSanitizer must
// report it however the program ends, on Wayland too, where the leaks of the
// libraries under it are suppressed.

#include "fire/FrmFire.h"

namespace {

[[gnu::noinline]] void LoseABlock() {
  int* volatile lost = new int[64];
  lost[0] = 1;
}

}  // namespace

int main() {
  LoseABlock();
  FrmFire form;
  return platform::Run(form);
}
