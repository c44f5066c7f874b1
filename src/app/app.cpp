#include "app/app.h"

#include <cstring>
#include <string>
#include <thread>

#include "game/startup.h"
#include "library/debug/debug.h"
#include "library/system/thread.h"
#include "platform/backend.h"

namespace {

std::string command_line;

void game_thread() {
    wm_args_word display{0};
    wm_user_request(WM_DISPLAY_CREATE, &display);
    if (!display.word) {
        window_message_box("Quorin Error", "Error - Direct draw not available");
        sys_exit(30);
    }
    wm_args_word sound{0};
    wm_user_request(WM_SOUND_CREATE, &sound);
    static char argv[ARGV_ENTRIES][ARGV_ENTRY_SIZE];
    int argc = app_split_command_line(command_line.c_str(), argv);
    try {
        game_main(argc, argv);
    } catch (const CoopThreadExit&) {
    }
}

}  // namespace

int app_split_command_line(const char* line, char (*argv)[ARGV_ENTRY_SIZE]) {
    memset(argv, 0, ARGV_ENTRIES * ARGV_ENTRY_SIZE);
    strcpy(argv[0], "application");
    int argc = 1;
    if (!line || !*line) return argc;
    // Each blank ends a word; words past the list are dropped, long words cut at 63 characters.
    size_t pos = 0;
    const char* p = line;
    for (;;) {
        char c = *p;
        if (c == ' ' || c == 0) {
            if (argc < ARGV_ENTRIES) argc++;
            pos = 0;
            if (c == 0) break;
            if (p[1] == 0) break;  // a trailing blank adds no word
        } else if (argc < ARGV_ENTRIES && pos < ARGV_ENTRY_SIZE - 1) {
            argv[argc][pos++] = c;
        }
        p++;
    }
    return argc;
}

int win_main(const char* line) {
    // Before any thread starts, so that they all inherit it: a frame paced to the clock, and a
    // wait for a datagram, end on time although other programs keep every processor busy.
    platform::ask_prompt_wakeups();
    platform::backend_create();
    if (!window_create()) return 0;
    command_line = line ? line : "";
    std::thread(game_thread).detach();
    window_run();
    return 0;
}
