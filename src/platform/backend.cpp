/*
 * Owns the single Backend in use and the table of library callbacks, and reads settings from the
 * environment. backend_create picks an implementation and replaces the current one; backend hands
 * that out, making a headless one if none exists yet.
 */
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

namespace {
std::unique_ptr<Backend> current;
library_side side;
}  // namespace

library_side& library_side_entries() { return side; }
const library_side& library() { return side; }

std::string env_get(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v ? v : fallback;
}

bool env_flag(const char* name) {
    // Unset and empty both count as off, as does exactly "0"; "00" or "no" turns the flag on.
    std::string v = env_get(name);
    return !v.empty() && v != "0";
}

Backend& backend_create() {
    std::string video = env_get("VYR_VIDEO");
    if (video.empty()) {
        bool display = !env_get("DISPLAY").empty() || !env_get("WAYLAND_DISPLAY").empty();
        video = display ? "sdl" : "headless";
        // Without it a player started on a server would wait at a silent terminal.
        if (!display)
            fprintf(stderr,
                    "vyr: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running "
                    "headless until stopped; VYR_DUMP=<folder> writes its frames there\n");
    }
    // Any value but "sdl", a misspelt one included, gives the headless backend. Assigning destroys
    // an earlier backend, so references to it end here.
    if (video == "sdl")
        current = make_sdl_backend();
    else
        current = make_headless_backend();
    return *current;
}

Backend& backend() {
    if (!current) current = make_headless_backend();
    return *current;
}

bool backend_exists() { return current != nullptr; }

}  // namespace platform
