// Linked into every executable of the sanitized tree (tests, tools, the
// player, fuzzers): the address sanitizer's defaults for this project.
//
// intercept_tls_get_addr=0: the sanitizer's own record of each thread's
// dynamically allocated thread-local blocks is not kept. With this
// toolchain it has been seen to hold a block at a small address for the
// main thread of a process running the scripting runtime over the graphics
// driver, and the leak checker's scan at exit then crashed on it ("Tracer
// caught signal 11"), failing a run that had passed. Without the record
// those blocks are still found the way any allocation is, through the
// thread's static thread-local area that points at them, so no root is
// lost to the leak check.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
