// The demo data written by mkdata into a test's folder, and where its pictures go.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

// Writes the demo data into dir and makes it the working folder; false when mkdata failed.
// frames becomes VYR_FRAMES, which keeps the pictures for a person to look at, or a folder in dir.
inline bool demo_data_enter(const std::filesystem::path& dir, std::filesystem::path& frames) {
    std::string cmd = std::string(MKDATA_BINARY) + " '" + dir.string() + "' >/dev/null";
    if (std::system(cmd.c_str()) != 0) return false;
    std::filesystem::current_path(dir);
    const char* keep = std::getenv("VYR_FRAMES");
    frames = keep ? std::filesystem::path(keep) : dir / "frames";
    std::filesystem::create_directories(frames);
    return true;
}
