#include "library/3dvisual/pal3d.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/expect_fatal.h"
#include "support/temp_dir.h"

namespace {

void write_glass(size_t size) {
    std::filesystem::create_directories("zone.wz");
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; i++) bytes[i] = static_cast<char>(255 - i % 256);
    std::ofstream("zone.wz/GLASS.CMP", std::ios::binary).write(bytes.data(), size);
}

// The translucency table is the file's 256 bytes; a shorter file is refused rather than
// leaving the table half old, half new.
TEST(Glass, TheTableIsTheFilesBytesAndAShortFileIsFatal) {
    temp_dir dir(true);
    write_glass(256);
    EXPECT_EQ(fatal_text_of([] { pal3d_load_glass("zone.wz\\"); }), "");
    EXPECT_EQ(pal3d_glass[0], 255);
    EXPECT_EQ(pal3d_glass[255], 0);
    for (size_t size : {size_t(0), size_t(100), size_t(255)}) {
        write_glass(size);
        EXPECT_NE(fatal_text_of([] { pal3d_load_glass("zone.wz\\"); }).find("GLASS.CMP"),
                  std::string::npos)
            << size;
    }
    for (int i = 0; i < 256; i++) pal3d_glass[i] = static_cast<uint8_t>(i);
}

}  // namespace
