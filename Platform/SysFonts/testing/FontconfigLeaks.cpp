// fontconfig keeps its default configuration until FcFini, which no program may call while another
// user of fontconfig in the process (Qt) may still need it. LeakSanitizer would report that one
// allocation at the exit of every test program that lists fonts; this tells it that it is known.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
