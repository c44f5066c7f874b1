// A temporary folder that a test works in and that is removed afterwards.
#pragma once
#include <filesystem>
#include <cstdlib>
#include <string>

// Makes a uniquely named folder that lasts as long as the object and, with enter set, is the whole
// process's working directory until then.
struct temp_dir {
    std::filesystem::path path;
    std::filesystem::path previous;
    explicit temp_dir(bool enter = false) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vyrtest.XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer.
        char* made = mkdtemp(pattern.data());
        path = made ? made : "";
        if (enter) {
            previous = std::filesystem::current_path();
            std::filesystem::current_path(path);
        }
    }
    ~temp_dir() {
        std::error_code ec;
        // Empty previous means the folder was never entered; the error_code keeps the destructor
        // from throwing.
        if (!previous.empty()) std::filesystem::current_path(previous, ec);
        std::filesystem::remove_all(path, ec);
    }
};
