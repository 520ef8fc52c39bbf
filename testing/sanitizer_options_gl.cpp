// Sanitizer options of the GL test programs that have none of their own (read
// by the sanitizer runtime before main; without a sanitizer build nothing
// calls them). Mesa's llvmpipe keeps allocations that only its generated
// machine code refers to; LeakSanitizer cannot attribute them (no symbols, no
// frames), so these programs run without leak checking. The other sanitizer
// checks stay on, and the same code paths are leak-checked without GL where a
// plain test covers them.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
