// Sanitizer options of this test program (read by the sanitizer runtime
// before main; without a sanitizer build nothing calls them).
// The GL driver that SDL loads keeps allocations for the process's life;
// they are not ours to free. The driver has no frame pointers, so the full
// unwinder is needed to see SDL on those stacks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }
extern "C" const char* __lsan_default_options() { return "fast_unwind_on_malloc=0"; }
