// Many copies on one machine: probes on the network layer agree on their node tables, forget a
// copy that dies, never hear other networks, channels or runs, and shrug off a rogue node; two
// copies of the game start and quit side by side; two serial lines cross a null-modem cable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "library/network/secure.h"
#include "library/network/serial.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "support/instance_rig.h"
#include "support/run_vyr.h"

namespace {

using std::chrono::milliseconds;

// One "nodes" event of a probe's log. The defaults stand for nothing parsed: self starts at -2,
// apart from the -1 that number_after gives for a key it can't find.
struct table_line {
    int32_t time = -1;
    int self = -2;
    std::vector<std::string> labels;
};

// Finds the quoted key and reads the digits behind its colon. The 3 skips two quotes and the
// colon: for "time":42 the key starts at at, and at + 4 + 3 is the 4 of 42. A missing key, or an
// empty line, gives -1, so checks for a count above 0 fail cleanly.
int number_after(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : atoi(line.c_str() + at + key.size() + 3);
}

// Expects a line that holds a labels array, which tables_of ensures by passing only "nodes"
// events. The 10 is the length of the text searched for, so list holds just what stands between
// the brackets.
table_line parse_table(const std::string& line) {
    table_line t;
    t.time = number_after(line, "time");
    t.self = number_after(line, "self");
    size_t open = line.find("\"labels\":[");
    size_t close = line.find(']', open);
    std::string list = line.substr(open + 10, close - open - 10);
    // Takes the quotes in pairs, opening and closing, and goes on behind the closing one. An empty
    // array has no quote and gives no labels. Escaped quotes are not handled, and the hexadecimal
    // labels have none.
    for (size_t at = 0; (at = list.find('"', at)) != std::string::npos;) {
        size_t end = list.find('"', at + 1);
        t.labels.push_back(list.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return t;
}

// Keeps the order of the log, so the back of the result is the last table the copy reported, which
// most checks below compare.
std::vector<table_line> tables_of(const rig_copy& c) {
    std::vector<table_line> out;
    for (const std::string& l : c.log_lines())
        if (l.find("\"event\":\"nodes\"") != std::string::npos) out.push_back(parse_table(l));
    return out;
}

// Gives the first line of that event, or an empty string when the copy never logged it;
// number_after then turns that into -1.
std::string line_with(const rig_copy& c, const std::string& event) {
    for (const std::string& l : c.log_lines())
        if (l.find("\"event\":\"" + event + "\"") != std::string::npos) return l;
    return "";
}

std::string label(int port) {
    char text[16];
    snprintf(text, sizeof text, "7f000001%04x", port);
    return text;
}

// The labels come out in the order the copies are named, and the tables are compared in order, so
// callers name copies by rising index.
std::vector<std::string> labels_of(const instance_rig& rig, std::initializer_list<int> copies) {
    std::vector<std::string> out;
    for (int i : copies) out.push_back(label(rig.node_port(i)));
    return out;
}

// The run length is in whole seconds, but age and interval are in clock units of 1/200 s: the
// default interval of 200 is one broadcast a second.
std::vector<std::string> probe_args(int seconds, int channel = 0, int age = 0, int interval = 200) {
    return {"--seconds", std::to_string(seconds), "--channel", std::to_string(channel),
            "--age",     std::to_string(age),     "--interval", std::to_string(interval)};
}

// Every copy ends on the whole table in node-port order, itself at its own index, and first
// held it within 3 s.
void expect_agreement(const instance_rig& rig, int count) {
    // Only copies below count are expected, so a further copy that got into a table makes the
    // comparison fail.
    std::vector<std::string> all;
    for (int i = 0; i < count; i++) all.push_back(label(rig.node_port(i)));
    for (int i = 0; i < count; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        EXPECT_EQ(c.status, 0) << c.stderr_text;
        std::vector<table_line> tables = tables_of(c);
        ASSERT_FALSE(tables.empty()) << "copy " << i;
        EXPECT_EQ(tables.back().labels, all) << "copy " << i;
        EXPECT_EQ(tables.back().self, i) << "copy " << i;
        // Stays -1 if no table ever matched. The upper bound below would accept -1, so the check
        // for 0 or more has to stand beside it.
        int32_t first = -1;
        for (const table_line& t : tables)
            if (t.labels == all && first < 0) first = t.time;
        EXPECT_GE(first, 0) << "copy " << i;
        EXPECT_LE(first, 600) << "copy " << i << " agreed only after " << first << " units";
    }
}

TEST(NetProbes, TwoAndThreeAgreeInNodePortOrder) {
    for (int count : {2, 3}) {
        instance_rig rig(count);
        // Started from the highest index down, so a table kept in order of arrival would not pass
        // for one in port order.
        for (int i = count - 1; i >= 0; i--) rig.start(i, NET_PROBE_BINARY, probe_args(4));
        ASSERT_TRUE(rig.wait_all(milliseconds(20000)));
        expect_agreement(rig, count);
    }
}

TEST(NetProbes, SixteenAgreeAndASeventeenthIsSeenByNone) {
    instance_rig rig(17);
    for (int i = 0; i < 16; i++) rig.start(i, NET_PROBE_BINARY, probe_args(6));
    // By 3.5 s the sixteen must already agree, so their tables are full when the last copy starts.
    // Its 2 s then end at about 5.5 s, inside the 6 s the others run, so they are there to turn it
    // away.
    std::this_thread::sleep_for(milliseconds(3500));
    rig.start(16, NET_PROBE_BINARY, probe_args(2));
    ASSERT_TRUE(rig.wait_all(milliseconds(30000)));
    expect_agreement(rig, 16);
    for (int i = 0; i < 16; i++) {
        std::string drops = line_with(rig.copies[static_cast<size_t>(i)], "probe_drops");
        EXPECT_GT(number_after(drops, "table_full"), 0) << "copy " << i << ": " << drops;
    }
}

TEST(NetProbes, AKilledCopyExpiresFromEveryTable) {
    instance_rig rig(3);
    // Heard every half second, forgotten after a second and a half of silence.
    for (int i = 0; i < 3; i++) rig.start(i, NET_PROBE_BINARY, probe_args(6, 0, 300, 100));
    // Killed once the others know it.
    std::string all = "\"labels\":[\"" + label(rig.node_port(0)) + "\",\"" + label(rig.node_port(1)) +
                      "\",\"" + label(rig.node_port(2)) + "\"]";
    // Only the survivors are asked. If copy 1 died before they had listed it, there would be no
    // entry to expire.
    for (int i : {0, 2}) ASSERT_TRUE(rig.wait_for_log(i, all, milliseconds(5000))) << "copy " << i;
    rig.signal_copy(1, SIGKILL);
    ASSERT_TRUE(rig.wait_all(milliseconds(20000)));
    EXPECT_EQ(rig.copies[1].signal, SIGKILL);
    for (int i : {0, 2}) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        std::vector<table_line> tables = tables_of(c);
        ASSERT_FALSE(tables.empty());
        EXPECT_EQ(tables.back().labels, labels_of(rig, {0, 2})) << "copy " << i;
        // With copy 1 gone the indexes close up: copy 0 gives 0 / 2 = 0 and copy 2 gives 2 / 2 =
        // 1.
        EXPECT_EQ(tables.back().self, i / 2) << "copy 2 moved up to index 1";
        std::string expired;
        for (const std::string& l : c.log_lines())
            if (l.find("\"node_expired\"") != std::string::npos) expired += l + "\n";
        EXPECT_NE(expired.find(label(rig.node_port(1))), std::string::npos) << expired;
    }
}

TEST(NetProbes, OtherNetworksChannelsAndRunsAreNeverHeard) {
    // All six probes run at the same time, so each had the chance to hear the others. Copy 2
    // differs from copies 0 and 1 only in its network id, where one bit is flipped, and copy 3
    // only in its channel.
    instance_rig rig(4), other_run(2);
    rig.start(0, NET_PROBE_BINARY, probe_args(4));
    rig.start(1, NET_PROBE_BINARY, probe_args(4));
    rig.start(2, NET_PROBE_BINARY, probe_args(4),
              {"VYR_NET_ID=" + std::to_string(rig.network_id ^ 0x100)});
    rig.start(3, NET_PROBE_BINARY, probe_args(4, 1));
    for (int i = 0; i < 2; i++) other_run.start(i, NET_PROBE_BINARY, probe_args(4));
    ASSERT_TRUE(rig.wait_all(milliseconds(20000)));
    ASSERT_TRUE(other_run.wait_all(milliseconds(20000)));
    // A copy that logged no table gives an empty list, which fails the comparison instead of
    // reading the back of an empty vector.
    auto last = [](const rig_copy& c) {
        std::vector<table_line> t = tables_of(c);
        return t.empty() ? std::vector<std::string>{} : t.back().labels;
    };
    EXPECT_EQ(last(rig.copies[0]), labels_of(rig, {0, 1}));
    EXPECT_EQ(last(rig.copies[1]), labels_of(rig, {0, 1}));
    // A copy that hears nobody still lists itself, so isolation shows as a table of one label, not
    // as an empty one.
    EXPECT_EQ(last(rig.copies[2]), labels_of(rig, {2}));
    EXPECT_EQ(last(rig.copies[3]), labels_of(rig, {3}));
    EXPECT_EQ(last(other_run.copies[0]), labels_of(other_run, {0, 1}));
    EXPECT_EQ(last(other_run.copies[1]), labels_of(other_run, {0, 1}));
}

TEST(NetProbes, TheVirtualClockKeepsToRealTimeWhileTheNetworkIsOpen) {
    instance_rig rig(1);
    auto start = std::chrono::steady_clock::now();
    rig.start(0, NET_PROBE_BINARY, probe_args(3), {"VYR_CLOCK=virtual"});
    ASSERT_TRUE(rig.wait_all(milliseconds(20000)));
    // A virtual clock running ahead of real time would end the 3 s probe early. Starting the
    // process counts into the measured time too, so only a lower bound is checked.
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(3000));
    std::vector<int> real;
    for (const std::string& l : rig.copies[0].log_lines())
        if (l.find("probe_broadcast") != std::string::npos) real.push_back(number_after(l, "real_ms"));
    // Without enough broadcasts the loop below would have no gaps to check and would pass.
    ASSERT_GE(real.size(), 3u);
    // Broadcasts are 200 units, or 1000 ms, apart; 995 allows one 5 ms unit of slack.
    for (size_t i = 1; i < real.size(); i++) EXPECT_GE(real[i] - real[i - 1], 995) << "broadcast " << i;
}

TEST(NetRogue, EveryBadDatagramIsDroppedAndCounted) {
    instance_rig rig(1);
    rig.start(0, NET_PROBE_BINARY, probe_args(4));
    // The probe must be up before the rogue sends, or datagrams it never received would be missing
    // from its counts.
    ASSERT_TRUE(rig.wait_for_log(0, "\"self\":0", milliseconds(5000)));
    std::string out = (rig.root.path / "rogue.txt").string();
    std::string cmd = std::string(NET_ROGUE_BINARY) + " --port-base " + std::to_string(rig.port_base) +
                      " --channel 0 --network-id " + std::to_string(rig.network_id) + " > '" + out + "'";
    // The call returns when the rogue has ended, so its report is complete when it is read below.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(rig.wait_all(milliseconds(20000)));
    const rig_copy& c = rig.copies[0];
    EXPECT_EQ(c.status, 0) << c.stderr_text;
    std::string sent = text_of(out);
    std::string drops = line_with(c, "probe_drops");
    for (const char* reason : {"magic", "version", "channel", "network", "length"}) {
        // A reason missing from both reports would compare as -1 to -1, so the rogue must first be
        // seen to have sent some.
        EXPECT_GT(number_after(sent, reason), 0) << reason;
        EXPECT_EQ(number_after(drops, reason), number_after(sent, reason)) << reason << ": " << drops;
    }
    EXPECT_EQ(tables_of(c).back().labels, labels_of(rig, {0}));
}

TEST(InstanceRig, TwoCopiesOfTheGameReachTheMainScreenAndQuit) {
    instance_rig rig(2);
    std::filesystem::path data0 = rig.copies[0].dir / "data";
    ASSERT_TRUE(demo_data_write(data0));
    // Each copy works in a data tree of its own, so nothing one writes there reaches the other.
    std::filesystem::copy(data0, rig.copies[1].dir / "data", std::filesystem::copy_options::recursive);
    for (int i = 0; i < 2; i++) {
        const rig_copy& c = rig.copies[static_cast<size_t>(i)];
        std::filesystem::path script = c.dir / "script.txt";
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before the copy starts.
        std::ofstream(script) << script_skip_intro(100, 1200) << script_ctrl_q(1400);
        rig.start(i, VYR_BINARY, {},
                  {"VYR_VIDEO=headless", "VYR_CLOCK=virtual", "VYR_SCRIPT=" + script.string(),
                   "VYR_DUMP=" + c.frames().string(), "VYR_EVENT_LOG=" + c.event_log().string()},
                  c.dir / "data");
    }
    ASSERT_TRUE(rig.wait_all(milliseconds(120000)));
    for (const rig_copy& c : rig.copies) {
        EXPECT_EQ(c.status, 16) << c.stderr_text;
        EXPECT_FALSE(std::filesystem::is_empty(c.frames()));
        EXPECT_TRUE(std::filesystem::exists(c.event_log()));
    }
}

// Two serial lines of this process, one at each end of the relay.
struct cable {
    // Declared first and so destroyed last: the directory holds the relay's links and must outlast
    // the destructor, which stops the relay.
    temp_dir dir;
    FILE* relay = nullptr;
    serial_line a{}, b{};
    secure_link ka{}, kb{};

    explicit cable(const std::string& faults) {
        std::string cmd = std::string(NULL_MODEM_BINARY) + " '" + dir.path.string() + "' " + faults +
                          " > '" + (dir.path / "relay.txt").string() + "'";
        // Opened for writing: the relay takes its commands from this pipe, while its output goes
        // to the file named above.
        relay = popen(cmd.c_str(), "w");
        // Waits at most about 2 s for the relay's link. If it never comes, the tests find out by
        // checking the ports of both lines.
        for (int i = 0; i < 200 && !std::filesystem::exists(dir.path / "com_b"); i++)
            std::this_thread::sleep_for(milliseconds(10));
        setenv("VYR_COM1", (dir.path / "com_a").c_str(), 1);
        setenv("VYR_COM2", (dir.path / "com_b").c_str(), 1);
        open_line(&a, 0);
        open_line(&b, 1);
        // The links keep the addresses of a and b, so a cable must stay where it was built.
        ka.line = &a;
        kb.line = &b;
        // secure_reset takes no argument and acts on the link chosen last, so each must be chosen
        // first. The calls on serial lines work the same way.
        for (secure_link* k : {&ka, &kb}) {
            secure_use(k);
            secure_reset();
        }
    }
    ~cable() {
        // The lines close before the relay is told to quit. Then both selections are cleared, as
        // they would otherwise point into a destroyed cable; pclose waits for the relay to end.
        for (serial_line* l : {&a, &b}) {
            serial_use(l);
            serial_close();
        }
        serial_use(nullptr);
        secure_use(nullptr);
        if (relay) {
            fputs("quit\n", relay);
            pclose(relay);
        }
        unsetenv("VYR_COM1");
        unsetenv("VYR_COM2");
    }
    void open_line(serial_line* l, int port) {
        serial_use(l);
        serial_init(port, 7, SERIAL_LINE_MODEM, SERIAL_IRQ_DEFAULT);
        serial_use(nullptr);
    }
    void command(const char* text) {
        fputs(text, relay);
        // The pipe is buffered, so without the flush the relay would not see the command yet. The
        // pause gives it time to act.
        fflush(relay);
        std::this_thread::sleep_for(milliseconds(100));
    }
    // Each end sends a frame and receives the other's; the results of a and b.
    std::pair<int32_t, int32_t> exchange(int frame) {
        // The two payloads differ from each other and from one frame to the next: frame 39 sends
        // bytes of 39 one way and 139 the other. An end that got its own data or an old frame is
        // caught by the comparison below.
        std::vector<uint8_t> out_a(96, static_cast<uint8_t>(frame)), out_b(96, static_cast<uint8_t>(frame + 100));
        std::vector<uint8_t> in_a(96), in_b(96);
        secure_use(&ka);
        tx_secure(out_a.data(), 96);
        rx_secure_begin(in_a.data(), 96);
        secure_use(&kb);
        tx_secure(out_b.data(), 96);
        rx_secure_begin(in_b.data(), 96);
        int32_t ra = 0, rb = 0;
        // An end that has its frame goes on receiving, as a flight's next frame would, so that
        // it answers what the other asks.
        std::vector<uint8_t> scratch(96);
        // Moves one end on without waiting, since a single thread serves both. A result of 0 means
        // still receiving. Once it is set, further frames go to scratch, so the buffer compared at
        // the end stays as received.
        auto step = [&](secure_link* k, int32_t* result) {
            secure_use(k);
            if (!*result) {
                *result = rx_secure_step();
                if (*result) rx_secure_begin(scratch.data(), 96);
            } else if (rx_secure_step()) {
                rx_secure_begin(scratch.data(), 96);
            }
        };
        // Gives up after 30000 rounds of at least half a millisecond, some 15 s; an end still
        // without its frame then returns 0.
        for (int i = 0; i < 30000 && (!ra || !rb); i++) {
            step(&ka, &ra);
            step(&kb, &rb);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // A frame reported as received but with other contents becomes -1, so callers need to
        // compare only the result.
        if (ra == RX_SECURE_RECEIVED && in_a != out_b) ra = -1;
        if (rb == RX_SECURE_RECEIVED && in_b != out_a) rb = -1;
        secure_use(nullptr);
        return {ra, rb};
    }
};

// The timer runs around the whole test body, so it starts before a test's cable opens its lines
// and stops after the cable is destroyed.
class NullModem : public ::testing::Test {
  protected:
    void SetUp() override {
        global_app_active = 1;
        timer_start();
    }
    void TearDown() override { timer_stop(); }
};

TEST_F(NullModem, FramesCrossANoisyCable) {
    cable c("--drop 1 --flip 1 --duplicate 1 --seed 3");
    ASSERT_TRUE(c.a.port && c.b.port);
    // The links are not reset between frames, so each exchange builds on the state the noise left
    // behind. The first failure ends the test.
    for (int frame = 0; frame < 40; frame++) {
        auto [ra, rb] = c.exchange(frame);
        ASSERT_EQ(ra, RX_SECURE_RECEIVED) << "frame " << frame;
        ASSERT_EQ(rb, RX_SECURE_RECEIVED) << "frame " << frame;
    }
}

TEST_F(NullModem, ACutIsALostLineAndAReopenedPortFindsItAgain) {
    cable c("");
    ASSERT_TRUE(c.a.port && c.b.port);
    EXPECT_EQ(c.exchange(1), std::make_pair(RX_SECURE_RECEIVED, RX_SECURE_RECEIVED));
    c.command("cut a\n");
    serial_use(&c.a);
    EXPECT_FALSE(serial_line_ok());
    secure_use(&c.ka);
    std::vector<uint8_t> in(96);
    EXPECT_EQ(rx_secure(in.data(), 96, 0), RX_SECURE_LINE_LOST);
    c.command("reconnect a\n");
    c.open_line(&c.a, 0);
    // Both ends are reset, though only a was cut, so that they start again from the same state as
    // in a new cable.
    for (secure_link* k : {&c.ka, &c.kb}) {
        secure_use(k);
        secure_reset();
    }
    // A new frame number, so bytes left over from the first exchange could not pass for this one.
    EXPECT_EQ(c.exchange(2), std::make_pair(RX_SECURE_RECEIVED, RX_SECURE_RECEIVED));
}

TEST_F(NullModem, AReconnectedLineIsThereTheMomentTheOldOneHangsUp) {
    // A program reopens its port as soon as it sees the line hang up (the game does after a
    // modem's carrier drops): at each reconnect the link opens at once, on the new line.
    cable c("");
    std::filesystem::path link = c.dir.path / "com_a";
    // Shared with the thread below, hence atomic. opened says only that the first open was tried;
    // if it failed, the thread ends and no hang-up is counted.
    std::atomic<bool> done{false}, opened{false};
    std::atomic<int> hang_ups{0}, refused{0};
    std::thread program([&] {
        int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        opened = true;
        while (!done && fd >= 0) {
            // The 5 ms timeout lets the loop notice done on a quiet line. poll reports a hang-up
            // or an error even though only input is asked for.
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0 || !(p.revents & (POLLHUP | POLLERR))) continue;
            close(fd);
            hang_ups++;
            fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            for (int i = 0; fd < 0 && i < 200; i++) {
                // Counts a hang-up once if its first reopening failed, however many retries
                // follow. The retries keep the thread going for the later reconnects.
                if (i == 0) refused++;
                std::this_thread::sleep_for(milliseconds(1));
                fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            }
        }
        if (fd >= 0) close(fd);
    });
    // A reconnect before the program holds the line would hang up nothing it sees.
    for (int i = 0; !opened && i < 500; i++) std::this_thread::sleep_for(milliseconds(10));
    for (int k = 0; k < 5; k++) c.command("reconnect a\n");
    // The relay may act on the last command after its pause: wait for that hang-up, bounded.
    for (int i = 0; hang_ups < 5 && i < 500; i++) std::this_thread::sleep_for(milliseconds(10));
    done = true;
    // The thread uses the locals of this test, so it must have ended before they go.
    program.join();
    // Needed beside the next check: with no hang-up seen, nothing could have been refused either.
    EXPECT_EQ(hang_ups, 5);
    EXPECT_EQ(refused, 0);
}

}  // namespace
