#pragma once

// The part of the Windows interface that the programs use, declared for the
// backends that are not Windows (SDL2, web). They look like system calls but
// are ours: the software layer (platform/software) implements the drawing
// and the tick count, each backend the caption and the message box.

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
using ULONG_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;

#define WINAPI

// A device context: the window's client area as a drawing target.
struct HDC__;
using HDC = HDC__*;
// A window.
struct HWND__;
using HWND = HWND__*;

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONSTOP = 0x00000010;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr int IDOK = 1;

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows run top to bottom
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// Milliseconds since the system started, wrapping at 2^32.
DWORD GetTickCount();

// Draws scan lines of a device-independent bitmap at (xDest, yDest), in the
// coordinates Windows uses (platform/software/dib_drawing.cpp). Supports
// 32-bit BI_RGB bitmaps, top-down or bottom-up, with DIB_RGB_COLORS; returns
// what Windows returns, or 0 (drawing nothing) for anything else.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT colorUse);

// A modal message box over the window; returns the button pressed (IDOK).
int MessageBoxW(HWND hwnd, LPCWSTR text, LPCWSTR caption, UINT type);

// Sets the window's caption.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
