#pragma once

// The platform's names that the programs call: types, GDI's SetDIBitsToDevice,
// the kernel's GetTickCount, the caption and the message box. On Windows they
// are the system's own; elsewhere our backend supplies them.
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "platform/software/system_names.h"
#endif
