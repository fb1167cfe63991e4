// Emberlux_: the fire drawn through a locked GDI+ bitmap.

#include <memory>

#include "emberlux/frmFire.h"

int main() {
  auto form = std::make_unique<frmFire>();
  const int status = platform::Run(*form);
  form.reset();
  return status;
}
