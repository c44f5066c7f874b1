// The demo data written by mkdata into a test's folder, and where its pictures go.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh copy of the demo data into dir: the set the build wrote when there is one (writing it
// anew for every test would run the speech synthesiser each time), else mkdata's own.
inline bool demo_data_write(const std::filesystem::path& dir) {
#ifdef DEMO_DATA_DIR
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(DEMO_DATA_DIR) / "prefs.cfg")) {
        std::filesystem::copy(DEMO_DATA_DIR, dir, std::filesystem::copy_options::recursive, ec);
        if (!ec) return true;
        std::filesystem::remove_all(dir, ec);
    }
#endif
    std::string cmd = std::string(MKDATA_BINARY) + " '" + dir.string() + "' >/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// Writes the demo data into dir and makes it the working folder; false when mkdata failed.
// frames becomes VYR_FRAMES, which keeps the pictures for a person to look at, or a folder in dir.
inline bool demo_data_enter(const std::filesystem::path& dir, std::filesystem::path& frames) {
    if (!demo_data_write(dir)) return false;
    std::filesystem::current_path(dir);
    const char* keep = std::getenv("VYR_FRAMES");
    frames = keep ? std::filesystem::path(keep) : dir / "frames";
    std::filesystem::create_directories(frames);
    return true;
}
