// Sanitizer options of this test program (read by the sanitizer runtime
// before main; without a sanitizer build nothing calls them).
// One case opens a window to check the letter-boxed screen space; SDL then
// loads Mesa's driver, which keeps a few allocations that LeakSanitizer finds
// only after the driver is unloaded (no symbols left). Allocations are traced
// with the full unwinder, so such leaks show SDL's calls, and leaks below
// those calls are not reported; everything else stays leak-checked.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }
