// The system headers of COM automation. windows.h defines macros that collide with names of the
// core (Platform::CreateDirectory, vcl::RGB); they are taken back here, so the COM files include
// this header instead of <windows.h> and call the wide functions by name.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#undef CreateDirectory
#undef RGB
