/*
 * Keeps the form alive on the stack while its message loop runs.
 */
#include "fire/FrmFire.h"

int main() {
  FrmFire form;
  return platform::Run(form);
}
