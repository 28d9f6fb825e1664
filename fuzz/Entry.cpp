// The libFuzzer entry of one target, chosen by RALO_FUZZ_TARGET at compile time.
#include "Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RALO_FUZZ_TARGET(data, size); }
