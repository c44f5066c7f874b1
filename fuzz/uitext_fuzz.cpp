// The UI library's indexed text files: any file and any key give the entry's text without its
// CRs, or a fatal error when the key is not there.
// Input: the key up to the first line end, then the file.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "library/ui/ui.h"
#include "library/system/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    fuzz_pool_check pools;
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t eol = all.find('\n');
    std::string key = all.substr(0, eol == std::string::npos ? all.size() : eol);
    key = key.substr(0, key.find('\0'));
    std::string file = eol == std::string::npos ? "" : all.substr(eol + 1);
    fuzz_write("TEXT.TXT", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    char* entry = ui_text_file_entry("TEXT.TXT", key.c_str());
    if (entry) {
        // The entry is a piece of the file after a line that starts with the key.
        size_t n = strlen(entry);
        FUZZ_CHECK(n <= file.size());
        FUZZ_CHECK(strchr(entry, '\r') == nullptr);
        FUZZ_CHECK(file.find(key) != std::string::npos);
        mem_free(entry, __FILE__, __LINE__);
    }
    return 0;
}
