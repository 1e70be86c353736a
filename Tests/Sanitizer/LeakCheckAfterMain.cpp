// Linked into every executable of the sanitized tree (tests, tools, the
// player, fuzzers), whose entry point is wrapped (-Wl,--wrap=main): the
// leak check runs as soon as the program's main returns, before the exit
// handlers. At exit, after the graphics libraries' own exit handlers and
// destructors have run (their queue threads joined, their driver
// unloaded), this toolchain's checker has been seen to read the main
// thread's dynamic thread-local records as a range at a small address and
// crash ("Tracer caught signal 11"), failing a run that passed. Checked
// here, the same roots are live and nothing has been torn down yet; the
// check at exit then finds it done and does nothing. A program that ends
// by calling exit itself is checked at exit as before.
extern "C" int __real_main(int argc, char** argv);
extern "C" void __lsan_do_leak_check();

extern "C" int __wrap_main(int argc, char** argv) {
  const int status = __real_main(argc, argv);
  __lsan_do_leak_check();
  return status;
}
