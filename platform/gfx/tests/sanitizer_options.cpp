// Sanitizer options of this test program (read by the sanitizer runtime
// before main; without a sanitizer build nothing calls them).
// Fontconfig 2.14 loses a few bytes while it parses its configuration files
// (inside the library, on first use); everything else stays leak-checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
