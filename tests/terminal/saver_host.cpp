// The saver's window on the form runtime, as fire-saver's main() runs it for
// a window of its own: the runtime reads --terminal from the command line.
// (Stands in for fire-saver until its own parser accepts --terminal.)

#include "platform/form.h"
#include "saver/FrmSaver.h"

int main() {
  FrmSaver form(FrmSaverProperties(platform::Placement::Window));
  return platform::Run(form);
}
