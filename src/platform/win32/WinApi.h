// The system headers as the Win32 platform uses them. A few of their macros collide with names of
// the core (Platform::CreateDirectory, vcl::RGB): they are taken back here, so every file of the
// platform includes this header instead of <windows.h> and calls the wide functions by name.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#undef CreateDirectory
#undef RGB
