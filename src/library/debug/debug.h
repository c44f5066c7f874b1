// Debug text, fatal errors and exit handlers.
#pragma once
#include <atomic>
#include <cstdint>

// 1 from the first run of the exit handlers on; fatal errors are silent from then on.
extern std::atomic<int> global_exiting;
// Set by fatal_error before its message box; the scheduler stops handing out the processor.
extern std::atomic<int> global_scheduler_stop;

void debug_init();

// Builds "FATAL *** <message> (<file>:<line>) @ s.hh", shows it and ends the process with 10
// (255 before debug_init). Returns only while the program is already exiting.
void fatal_error(const char* format, const char* file, int line, ...)
    __attribute__((format(printf, 1, 4)));
#define FATAL(...) fatal_error(__VA_ARGS__)

int monitor_add(const char* name, int type, void* address);
void monitor_stub();

using exit_handler_fn = void (*)();
void exit_add_handler(exit_handler_fn fn);
void exit_remove_handler(exit_handler_fn fn);
void exit_run_handlers();

// Orderly end from any thread: exit handlers once, flush, then _Exit so that static destructors
// never race live threads.
[[noreturn]] void sys_exit(int code);

// The debug text as last built (empty before the first fatal error).
const char* debug_text();

// Tests replace the process end and the message box; the hook may return (the caller goes on).
using debug_exit_hook_fn = void (*)(int code, const char* text);
void debug_set_exit_hook(debug_exit_hook_fn hook);
// Tests only: back to the state before debug_init (handlers dropped, not exiting).
void debug_reset_for_tests();
