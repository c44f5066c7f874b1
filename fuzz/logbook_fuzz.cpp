// The pilot log files: the first byte chooses a log file ("log\log0.1", read into a log and
// saved and read back alike) or the two small text files ("log\current.log" and "log\user.0",
// split at the first zero byte) that say which user and which log are current.
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/mission/logbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 1) return 0;
    debug_reset_for_tests();
    debug_init();
    debug_set_exit_hook(fuzz_keep_going);
    std::error_code ec;
    std::filesystem::remove_all("log", ec);
    std::filesystem::create_directories("log");
    log_release_all();
    log_user = 0;
    if (data[0] % 2 == 0) {
        fuzz_write("log/log0.1", data + 1, size - 1);
        pilot_log* log = log_new();
        log->number = 1;
        log_read(log, 1);
        if (!debug_text()[0]) {
            log_save(log);
            pilot_log* again = log_new();
            again->number = 1;
            log_read(again, 1);
            FUZZ_CHECK(!debug_text()[0]);
            FUZZ_CHECK(std::strcmp(again->name, log->name) == 0);
            FUZZ_CHECK(again->mission_count == log->mission_count);
            FUZZ_CHECK(again->campaign_count == log->campaign_count);
        }
    } else {
        const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data + 1, 0, size - 1));
        size_t first = split ? static_cast<size_t>(split - (data + 1)) : size - 1;
        fuzz_write("log/current.log", data + 1, first);
        if (split) fuzz_write("log/user.0", split + 1, size - 1 - first - 1);
        log_init();
        exit_remove_handler(log_save_all);
    }
    log_release_all();
    return 0;
}
