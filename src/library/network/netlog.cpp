#include "library/network/netlog.h"

#include <cstdio>

#include "library/system/timer.h"
#include "platform/backend.h"

namespace {

FILE* log_file = nullptr;
bool looked = false;

void open_log(const std::string& path) {
    if (log_file) fclose(log_file);
    log_file = path.empty() ? nullptr : fopen(path.c_str(), "a");
    looked = true;
}

}  // namespace

bool netlog_on() {
    if (!looked) open_log(platform::env_get("VYR_NET_LOG"));
    return log_file != nullptr;
}

void netlog_write(const char* event, const std::string& fields) {
    if (!netlog_on()) return;
    fprintf(log_file, "{\"time\":%d,\"event\":\"%s\"%s%s}\n", time_now(), event,
            fields.empty() ? "" : ",", fields.c_str());
    // Each line whole at once: a copy killed mid-run still leaves what it saw.
    fflush(log_file);
}

std::string netlog_quote(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; c++) {
        unsigned char ch = static_cast<unsigned char>(*c);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20 || ch >= 0x7F) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", ch);
            out += esc;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

void netlog_set_path_for_tests(const char* path) {
    open_log(path ? path : "");
}
