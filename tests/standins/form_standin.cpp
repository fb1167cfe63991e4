// The form runtime of the stand-ins: a window that exists only as records.

#include <string>

#include "tests/standins/state.h"

namespace platform {

// The client size is copied from the script once, here, so changing the script later leaves an
// existing form's size alone.
Form::Form(FormProperties properties) : properties_(std::move(properties)), impl_(std::make_unique<Impl>()) {
  auto& state = standins::detail::Get();
  impl_->clientWidth = state.script.clientWidth;
  impl_->clientHeight = state.script.clientHeight;
  // Each living form holds two entries in `windowNames`, so half the size plus one numbers the new
  // form. With no entries that gives 1 and the plain names "hwnd" and "hdc"; with two entries it
  // gives 2, hence "hwnd2" and "hdc2".
  const std::size_t number = state.windowNames.size() / 2 + 1;
  const std::string suffix = number == 1 ? "" : std::to_string(number);
  state.windowNames[&impl_->windowTag] = "hwnd" + suffix;
  state.windowNames[&impl_->deviceContextTag] = "hdc" + suffix;
}

Form::~Form() {
  auto& names = standins::detail::Get().windowNames;
  names.erase(&impl_->windowTag);
  names.erase(&impl_->deviceContextTag);
}

int Form::ScaleWidth() const { return impl_->clientWidth; }
int Form::ScaleHeight() const { return impl_->clientHeight; }
HWND Form::hWnd() const { return reinterpret_cast<HWND>(&impl_->windowTag); }
HDC Form::hDC() const { return reinterpret_cast<HDC>(&impl_->deviceContextTag); }

void Form::Show() {
  const standins::detail::StandinCall inStandin;
  standins::detail::Record("Show()");
  impl_->shown = true;
}

void Form::Unload() {
  {
    const standins::detail::StandinCall inStandin;
    standins::detail::Record("Unload()");
  }
  if (!impl_->loaded) {
    return;
  }
  // Cleared before the handler is raised: an Unload() called from inside Form_Unload is recorded
  // and then returns at the check above.
  impl_->loaded = false;
  impl_->shown = false;
  if (!impl_->unloadRaised) {
    impl_->unloadRaised = true;
    Form_Unload();
  }
}

bool Form::IsLoaded() const { return impl_->loaded; }

int Run(Form& form) {
  standins::Load(form);
  if (!form.IsLoaded()) {
    return 0;
  }
  form.GetImpl().shown = true;
  // A copy, so a handler that changes the script cannot disturb the loop. The key code and resize
  // sizes are read at delivery instead.
  const auto events = standins::GetScript().events;
  for (const standins::Event event : events) {
    if (!form.IsLoaded()) {
      break;
    }
    switch (event) {
      case standins::Event::Tick: form.Timer1_Timer(); break;
      case standins::Event::Click: form.Form_Click(); break;
      case standins::Event::DblClick: form.Form_DblClick(); break;
      case standins::Event::KeyDown: form.Form_KeyDown(standins::GetScript().keyCode); break;
      case standins::Event::Resize:
        form.GetImpl().clientWidth = standins::GetScript().resizeWidth;
        form.GetImpl().clientHeight = standins::GetScript().resizeHeight;
        form.Form_Resize();
        break;
    }
  }
  if (form.IsLoaded()) {
    form.Unload();
  }
  return 0;
}

}  // namespace platform

namespace standins {

void Load(platform::Form& form) {
  auto& impl = form.GetImpl();
  // Both flags are set before Form_Load, so a form that unloads itself there really becomes
  // unloaded, and Run then returns without delivering events.
  impl.created = true;
  impl.loaded = true;
  form.Form_Load();
}

}  // namespace standins
