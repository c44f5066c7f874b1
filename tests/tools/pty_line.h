// A pty pair whose slave side is linked into a folder under a name, for the test tools that
// stand in for a cable or a modem: the tool works on the master, a program opens the link.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

struct pty_line {
    int master = -1;
    int slave = -1;  // held open so the line stands before the program opens it
    std::filesystem::path link;

    bool open_pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        const char* name = ptsname(master);
        if (!name) return false;
        slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        if (slave < 0 || tcgetattr(slave, &t) != 0) return false;
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        // The link changes in one step: a program opening it finds the old line or the new one.
        std::filesystem::path fresh = link.string() + ".new";
        std::error_code ec;
        std::filesystem::remove(fresh, ec);
        std::filesystem::create_symlink(name, fresh, ec);
        if (!ec) std::filesystem::rename(fresh, link, ec);
        return !ec;
    }
    // A fresh pty takes the link before the old one hangs up: a program that opens the link
    // again as soon as it sees the hang-up finds the new line, never a missing file.
    bool reopen() {
        int old_master = master, old_slave = slave;
        bool ok = open_pty();
        if (old_master >= 0) close(old_master);
        if (old_slave >= 0) close(old_slave);
        return ok;
    }
    // The master closed: the program sees hang-up and end of file, and the link goes.
    void cut() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
        master = slave = -1;
        std::error_code ec;
        std::filesystem::remove(link, ec);
    }
};
