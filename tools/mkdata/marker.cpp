// The marker file: only its existence matters.
#include <cstdio>

#include "tools/mkdata/mkdata.h"

bool mkdata_write(const fs::path& dir, const std::string& relative, const std::vector<uint8_t>& bytes) {
    fs::path p = dir / relative;
    std::error_code ec;
    // An error here is not reported by itself: without the folder, fopen returns null and the
    // function gives false.
    fs::create_directories(p.parent_path(), ec);
    FILE* f = fopen(p.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and because buffered
    // bytes may fail only then.
    return fclose(f) == 0 && ok;
}

bool mkdata_marker(const fs::path& dir) {
    const char text[] = "Vyr data\r\n";
    // The - 1 leaves out the terminating zero.
    return mkdata_write(dir, "vyr.rop", std::vector<uint8_t>(text, text + sizeof text - 1));
}
