#pragma once

// Form's members that the backends on the software layer (SDL, web) share:
// the constructor, the accessors and Unload. Their Form::Impl holds
// `clientWidth`, `clientHeight`, `handle`, `dc`, `loaded`, `unloading` and
// `timerRunning`, and has DestroyWindow(). Include it once, in the backend's
// form file, after the definition of Form::Impl.

#include <memory>
#include <utility>

#include "platform/form.h"

namespace platform {

Form::Form(FormProperties properties) : properties_(std::move(properties)), impl_(std::make_unique<Impl>(*this)) {}

int Form::ScaleWidth() const { return impl_->clientWidth; }
int Form::ScaleHeight() const { return impl_->clientHeight; }
HWND Form::hWnd() const { return &impl_->handle; }
HDC Form::hDC() const { return &impl_->dc; }
bool Form::IsLoaded() const { return impl_->loaded; }

void Form::Unload() {
  if (!impl_->loaded || impl_->unloading) {
    return;
  }
  impl_->unloading = true;
  Form_Unload();
  impl_->timerRunning = false;
  impl_->DestroyWindow();
  impl_->loaded = false;
}

}  // namespace platform
