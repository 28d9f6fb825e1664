/* Loads a library and keeps it loaded until its standard input ends, as a running editor keeps
   the plug-in's library: the installer test's stand-in for the editor. Prints "loaded" once the
   library is in, or exits 2. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HMODULE module = LoadLibraryW(argv[1]);
  if (!module) {
    printf("cannot load: error %lu\n", GetLastError());
    return 2;
  }
  printf("loaded\n");
  fflush(stdout);
  while (getchar() != EOF) {
  }
  FreeLibrary(module);
  return 0;
}
