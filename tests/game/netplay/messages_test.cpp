/*
 * Pins down the byte layout of network messages, the packed snapshot record and the receiver's
 * verdict on each datagram. The layout tests pair a filled message with the bytes it must produce,
 * write it, compare, then read it back and write it again. The receiver tests start from a message
 * that would be accepted, spoil one thing through a fill function, write it to bytes and hand
 * those to net_check_message together with a guard state describing the game. Since offsets and
 * limits are spelled out as plain numbers, a change to the format shows up here as a failure.
 */
#include "game/netplay/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// One filled field of a written message: its offset, width in bytes and little-endian value.
struct placed {
    // Offsets count from the first byte of the message, so the type word is at 0. The width may be
    // at most 8, because the value has to fit a uint64_t.
    int32_t offset, width;
    uint64_t value;
};

// Fields must name each place where the written message is not zero: the test treats any byte
// outside them as one that has to be 0.
struct golden_case {
    const char* what;
    net_message m;
    std::vector<placed> fields;
};

// Sets only the fields of the common header and leaves the rest at net_message's defaults, so a
// case shows exactly which extra fields its type carries.
net_message header(int32_t type) {
    net_message m;
    m.type = type;
    std::strcpy(m.name, "RAVEN");
    m.sender = 3;
    return m;
}

// The header every type but 30 and 40 carries: type, "RAVEN" at 4, sender 3 at 16.
std::vector<placed> with_header(int32_t type, std::vector<placed> rest) {
    // The name is read as a little-endian number, so its first letter is the lowest byte: 0x52 'R'
    // at offset 4, up to 0x4E 'N' at 8. The terminating NUL at 9 is not listed and is therefore
    // checked as a zero byte.
    std::vector<placed> f = {{0, 4, static_cast<uint64_t>(type)}, {4, 5, 0x4E45564152ull}, {16, 4, 3}};
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

// All twelve words differ, so two swapped fields cannot pass unnoticed, and the last one is
// negative to show how the sign is written.
net_state sample_state() {
    return {{0x123456, 0x234567, 0x3456}, {{1, 2, 3, 4, 5, 6, 7, 8, -9}}};
}
// Lays out sample_state() from offset 20: three position words, then nine orientation words from
// 32 to 64. The two functions must be changed together. The final -9 appears as 0xFFFFFFF7, its
// 32-bit two's complement form.
std::vector<placed> state_at20() {
    std::vector<placed> f = {{20, 4, 0x123456}, {24, 4, 0x234567}, {28, 4, 0x3456}};
    for (int i = 0; i < 8; i++) f.push_back({32 + 4 * i, 4, static_cast<uint64_t>(i + 1)});
    f.push_back({64, 4, 0xFFFFFFF7});
    return f;
}
// The first list is taken by value, so the caller's copy stays as it was and the extended one is
// returned.
std::vector<placed> join(std::vector<placed> a, const std::vector<placed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One message variable is refilled from header() for each case, which clears what the previous
// case set. The same offset can mean different things in different types: 68 holds a team in type
// 2, a wind direction in type 8 and a speed in type 12.
std::vector<golden_case> golden_cases() {
    std::vector<golden_case> cases;
    // Message and field list are copied into the case, so reusing m afterwards does not disturb
    // the cases already added.
    auto add = [&](const char* what, net_message m, std::vector<placed> f) { cases.push_back({what, m, f}); };
    // These types fill nothing after the sender word, yet they are still written at the full 476
    // bytes, with zeros behind the header.
    for (int32_t t : {3, 4, 5, 9, 18, 19, 23, 24, 31, 32, 33, 35, 37})
        add("header only", header(t), with_header(t, {}));

    // The expected team is 0xFFFFFFFF and not a 64-bit -1, because read_le() widens the four bytes
    // it reads without extending the sign.
    net_message m = header(2);
    m.team = -1;
    m.vehicle = 606;
    add("announce", m, with_header(2, {{68, 4, 0xFFFFFFFF}, {72, 4, 606}}));

    m = header(6);
    for (int i = 0; i < 5; i++) m.options[i] = i + 1;
    add("options", m, with_header(6, {{20, 4, 1}, {24, 4, 2}, {28, 4, 3}, {32, 4, 4}, {36, 4, 5}}));

    m = header(7);
    m.action = 17;
    for (int i = 0; i < 5; i++) m.event[i] = 0x100 + i;
    add("menu choice", m,
        with_header(7, {{40, 4, 17}, {44, 4, 0x100}, {48, 4, 0x101}, {52, 4, 0x102}, {56, 4, 0x103}, {60, 4, 0x104}}));

    m = header(8);
    m.wind_speed = 12;
    m.wind_direction = 270;
    add("wind", m, with_header(8, {{64, 4, 12}, {68, 4, 270}}));

    // The two seeds come at 84 and 88, not directly behind the state that ends at 67. The gap from
    // 68 to 83 is unnamed and so has to be zero.
    m = header(10);
    m.state = sample_state();
    m.war_seed = 0xCAFEF00D;
    m.random_seed = 0x1234;
    add("enter game", m, with_header(10, join(state_at20(), {{84, 4, 0xCAFEF00D}, {88, 4, 0x1234}})));

    m = header(12);
    m.state = sample_state();
    m.speed = 450;
    m.ticks = 3;
    m.frame = 0x10203;
    m.target_kind = 2;
    m.target[0] = 7;
    m.target[1] = 1;
    m.target[2] = 0x55;
    // The state's last orientation word sits at 64; the speed at 68 follows it, then the frame
    // time and the frame's number.
    add("own state", m,
        with_header(12, join(state_at20(), {{68, 4, 450},
                                            {72, 4, 3},
                                            {76, 4, 0x10203},
                                            {460, 4, 2},
                                            {464, 4, 7},
                                            {468, 4, 1},
                                            {472, 4, 0x55}})));

    m = header(13);
    m.weapon_type = 19;
    m.weapon_param = 0x7777;
    m.target_kind = 1;
    m.target[0] = 100;
    m.target[1] = 200;
    m.target[2] = 300;
    add("weapon fired", m,
        with_header(13, {{92, 4, 19}, {112, 4, 0x7777}, {460, 4, 1}, {464, 4, 100}, {468, 4, 200}, {472, 4, 300}}));

    // Only the first two target words are named, so the target kind at 460 and the third target
    // word at 472 must come out as zero for these four types.
    for (int32_t t : {16, 17, 21, 22}) {
        m = header(t);
        m.target[0] = 5;
        m.target[1] = 1;
        add("two numbers", m, with_header(t, {{464, 4, 5}, {468, 4, 1}}));
    }
    // The -1 travels in the second target word, at 468. The first, at 464, stays zero.
    m = header(28);
    m.target[1] = -1;
    add("game won", m, with_header(28, {{468, 4, 0xFFFFFFFF}}));

    // The vehicle goes to 72, the same place as in the announce message, while the speed's place
    // at 68 stays zero.
    m = header(20);
    m.state = sample_state();
    m.vehicle = 607;
    add("restored", m, with_header(20, join(state_at20(), {{72, 4, 607}})));

    // The count is a single byte at 20 and the records start at 22, four bytes apart: record i
    // begins at 22 + 4 * i, so the second is at 26. Byte 21 is padding and must be zero. The -2 is
    // stored in two bytes as 0xFFFE.
    m = header(26);
    m.count = 2;
    m.kills[0] = {0x0102, 3, 1};
    m.kills[1] = {-2, 9, 2};
    add("kill list", m, with_header(26, {{20, 1, 2}, {22, 2, 0x0102}, {24, 1, 3}, {25, 1, 1}, {26, 2, 0xFFFE}, {28, 1, 9}, {29, 1, 2}}));

    // Records start at 24 and are 12 bytes apart, though only 9 bytes of each are used. The three
    // bytes after each record's last field, 33 to 35 for the first, must be zero.
    m = header(27);
    m.count = 2;
    m.gobs[0] = {0x11223344, 0x55667788, 2};
    m.gobs[1] = {1, 2, 1};
    add("ground-object list", m,
        with_header(27, {{20, 1, 2}, {24, 4, 0x11223344}, {28, 4, 0x55667788}, {32, 1, 2}, {36, 4, 1}, {40, 4, 2}, {44, 1, 1}}));

    m = header(29);
    m.state = sample_state();
    m.speed = -3;
    m.clock = 0.25;
    // The clock is compared by its bit pattern, not as a number, so the copy through memcpy gives
    // the integer whose bytes are expected at 76. The word at 72 between speed and clock stays
    // zero.
    uint64_t bits;
    std::memcpy(&bits, &m.clock, 8);
    add("client state", m, with_header(29, join(state_at20(), {{68, 4, 0xFFFFFFFD}, {76, 8, bits}})));

    // Sixteen words run from 20 to 83. Multiples of 3 make each score differ from its own index:
    // score 15 is 45, at offset 80.
    m = header(36);
    std::vector<placed> scores;
    for (int i = 0; i < 16; i++) {
        m.scores[i] = i * 3;
        scores.push_back({20 + 4 * i, 4, static_cast<uint64_t>(i * 3)});
    }
    add("scores", m, with_header(36, scores));

    m = header(39);
    m.vehicle = 606;
    add("client ready", m, with_header(39, {{72, 4, 606}}));

    // The nine letters need two entries because one value holds at most eight bytes.
    m = header(41);
    std::strcpy(m.chat, "check six");
    add("chat", m, with_header(41, {{20, 8, 0x6973206b63656863ull}, {28, 1, 'x'}}));  // "check si", "x"

    // Type 40 is built without header(): its five words follow the type directly, at the offsets
    // where other messages keep the name and sender, and the whole message is 24 bytes long.
    net_message setup;
    setup.type = 40;
    for (int i = 0; i < 5; i++) setup.setup[i] = 10 + i;
    add("game set-up", setup, {{0, 4, 40}, {4, 4, 10}, {8, 4, 11}, {12, 4, 12}, {16, 4, 13}, {20, 4, 14}});
    return cases;
}

// Starts at the highest byte and shifts down to the lowest, so the result does not depend on the
// byte order of the machine. The bytes 5E 02 give 0x02 first, then 0x025E, which is 606.
uint64_t read_le(const uint8_t* p, int32_t width) {
    uint64_t v = 0;
    for (int32_t i = width - 1; i >= 0; i--) v = v << 8 | p[i];
    return v;
}

TEST(NetMessages, EveryTypeLandsAtItsOffsetsWithTheRestZeroAndReadsBack) {
    for (const golden_case& c : golden_cases()) {
        SCOPED_TRACE(testing::Message() << c.what << " type " << c.m.type);
        uint8_t out[600];
        std::memset(out, 0xAA, sizeof out);  // stale bytes must not leak into a message
        int32_t length = net_write_message(c.m, out, sizeof out);
        // This has to be an ASSERT, since the length sizes the vector and bounds the loops below.
        // A failure ends the whole test, so later cases are not run.
        ASSERT_EQ(length, c.m.type == 40 ? 24 : 476);
        // Marks the bytes claimed by a listed field. Whatever remains unmarked is padding or a
        // field foreign to this type, and must be zero.
        std::vector<bool> named(static_cast<size_t>(length), false);
        for (const placed& f : c.fields) {
            EXPECT_EQ(read_le(out + f.offset, f.width), f.value) << "at offset " << f.offset;
            for (int32_t i = 0; i < f.width; i++) named[static_cast<size_t>(f.offset + i)] = true;
        }
        for (int32_t i = 0; i < length; i++) {
            if (!named[static_cast<size_t>(i)]) {
                EXPECT_EQ(out[i], 0) << "unnamed byte " << i;
            }
        }

        // The read is judged by writing its result again: a field that the reader loses or
        // misplaces shows up as a difference between the two buffers, with no need to compare
        // net_message member by member.
        net_message back;
        ASSERT_TRUE(net_read_message(out, length, &back));
        uint8_t again[600];
        ASSERT_EQ(net_write_message(back, again, sizeof again), length);
        EXPECT_EQ(std::memcmp(out, again, static_cast<size_t>(length)), 0);
        // A type 40 message carries no name, so reading it must leave the name empty.
        EXPECT_STREQ(back.name, c.m.type == 40 ? "" : "RAVEN");
    }
}

// Fills only the last of the sixteen records, so a wrong record size or start would move the
// expected bytes.
TEST(NetMessages, SnapshotPlacesSixteenRecordsAfterItsType) {
    net_message m;
    m.type = NET_SNAPSHOT;
    // Positions are stored as three bytes each after dropping the low four bits: 0x0FFFFFF0
    // becomes 0xFFFFFF, the largest value that fits, 16 becomes 1 and 0x100000 becomes 0x10000.
    m.snapshot[15].position = {0x0FFFFFF0, 16, 0x100000};
    m.snapshot[15].vehicle = 606;
    uint8_t out[NET_SNAPSHOT_SIZE];
    ASSERT_EQ(net_write_message(m, out, sizeof out), NET_SNAPSHOT_SIZE);
    const uint8_t* last = out + 4 + 15 * NET_SNAPSHOT_RECORD_SIZE;
    EXPECT_EQ(read_le(out, 4), 30u);
    EXPECT_EQ(read_le(last, 3), 0xFFFFFFu);
    EXPECT_EQ(read_le(last + 3, 3), 1u);
    EXPECT_EQ(read_le(last + 6, 3), 0x10000u);
    EXPECT_EQ(read_le(last + 12, 2), 606u);
}

TEST(NetMessages, LengthsAndUnknownTypes) {
    uint8_t out[600];
    net_message m;
    // Both functions answer 0 for a type that has no format, so a caller can tell that there is
    // nothing to send.
    for (int32_t t : {0, 1, 11, 14, 15, 25, 34, 38, 42, -1}) {
        m.type = t;
        EXPECT_EQ(net_write_message(m, out, sizeof out), 0) << t;
        EXPECT_EQ(net_message_length(t), 0) << t;
    }
    m = header(NET_CHAT);
    // One byte less than the 476 needed is refused outright with 0, not answered with a shortened
    // message.
    EXPECT_EQ(net_write_message(m, out, 475), 0) << "too little room";
    ASSERT_EQ(net_write_message(m, out, sizeof out), 476);
    net_message back;
    // The reader wants the exact length: one byte missing and one byte extra are both refused, as
    // is a buffer too short to hold even the type word.
    EXPECT_FALSE(net_read_message(out, 475, &back));
    EXPECT_FALSE(net_read_message(out, 477, &back));
    EXPECT_FALSE(net_read_message(out, 3, &back));
}

TEST(NetMessages, NamesAndChatFromTheWireStopAtTheirLimitAndAtUnprintableBytes) {
    uint8_t out[476];
    net_message m = header(NET_CHAT);
    ASSERT_EQ(net_write_message(m, out, sizeof out), 476);
    // The twelve letters cover offsets 4 to 15 and stop just before the sender at 16. Eight of
    // them survive, as the ninth place of the name is kept for the terminator.
    std::memcpy(out + 4, "ABCDEFGHIJKL", 12);  // no NUL inside the name's nine bytes
    std::memset(out + 20, 'x', 100);            // chat runs on past its 80 bytes
    net_message back;
    ASSERT_TRUE(net_read_message(out, 476, &back));
    EXPECT_STREQ(back.name, "ABCDEFGH");
    EXPECT_EQ(std::strlen(back.chat), 80u);
    // Offset 6 is the name's third letter and offset 25 the sixth letter of the chat, so two and
    // five characters remain. The text ends at the bad byte; the good ones behind it are not
    // pulled forward.
    out[6] = 0x07;
    out[25] = static_cast<uint8_t>(0xC3);
    ASSERT_TRUE(net_read_message(out, 476, &back));
    EXPECT_STREQ(back.name, "AB");
    EXPECT_STREQ(back.chat, "xxxxx");
}

TEST(NetSnapshot, RoundTripLosesLowBitsSignExtendsSpeedAndRenormalisesRows) {
    net_snapshot_record r{};
    // The first two positions have low bits that the packing drops: 0x0ABCDEF7 returns as
    // 0x0ABCDEF0 and 0x1F as 0x10. The third is a multiple of 16 and returns unchanged.
    r.position = {0x0ABCDEF7, 0x0000001F, 25600000};
    r.speed = -450;
    r.vehicle = 607;
    // Rows a little off unit length after the cut to 16 bits.
    r.orientation = {{FIX_ONE, 0, 0, 0, 0x5A827999, 0x5A827999, 0, -0x5A827999, 0x5A827999}};
    uint8_t raw[NET_SNAPSHOT_RECORD_SIZE];
    net_pack_snapshot_record(r, raw);
    net_snapshot_record back{};
    net_unpack_snapshot_record(raw, &back);
    EXPECT_EQ(back.position.x, 0x0ABCDEF0);
    EXPECT_EQ(back.position.y, 0x10);
    EXPECT_EQ(back.position.z, 25600000);
    EXPECT_EQ(back.speed, -450);
    EXPECT_EQ(back.vehicle, 607);
    for (int row = 0; row < 3; row++) {
        double len = 0;
        for (int i = 0; i < 3; i++) {
            // Dividing by 2 to the 31st turns a matrix word into a fraction of one. An error of
            // 1e-4 is allowed per element, about three steps of a 16-bit value, since one step is
            // 1/32768.
            double e = back.orientation.m[3 * row + i] / 2147483648.0;
            len += e * e;
            EXPECT_NEAR(e, r.orientation.m[3 * row + i] / 2147483648.0, 1e-4);
        }
        // This limit is tighter than 16 bits alone can meet. Two elements cut to 0x5A82 give a
        // length of about 0.99998, off by 2e-5, so the row passes only if unpacking scales it back
        // to unit length.
        EXPECT_NEAR(std::sqrt(len), 1.0, 1e-6) << "row " << row;
    }
}

TEST(NetSnapshot, MostNegativeElementAndZeroRow) {
    uint8_t raw[NET_SNAPSHOT_RECORD_SIZE] = {};
    // Row 0 (-32768, 0, 0): taken as -32767, then made unit length; rows 1 and 2 unit.
    raw[14] = 0x00;
    // The nine orientation elements are two bytes each from offset 14, low byte first. Element 0
    // is at 14, element 4 at 22 and element 8 at 30, which makes the diagonal here -32768, 32767,
    // 32767.
    raw[15] = 0x80;
    raw[22] = 0xFF;
    raw[23] = 0x7F;
    raw[30] = 0xFF;
    raw[31] = 0x7F;
    net_snapshot_record r{};
    net_unpack_snapshot_record(raw, &r);
    // The result must lie beyond -32767 * 65536, which shows that the row was stretched to unit
    // length, but must not reach INT32_MIN, whose negation does not fit an int32_t.
    EXPECT_LT(r.orientation.m[0], -0x7FFF0000);
    EXPECT_GT(r.orientation.m[0], INT32_MIN);
    EXPECT_GT(r.orientation.m[4], 0x7FFF0000);

    // Offsets 20 to 25 are the three elements of row 1. The comparison covers the whole matrix, so
    // the usable rows 0 and 2 must be replaced as well.
    std::memset(raw + 20, 0, 6);  // row 1 all zero: the whole orientation is the identity
    net_unpack_snapshot_record(raw, &r);
    const matrix3 identity = {{FIX_ONE, 0, 0, 0, FIX_ONE, 0, 0, 0, FIX_ONE}};
    EXPECT_EQ(std::memcmp(&r.orientation, &identity, sizeof identity), 0);
}

// --- The receiver's checks -------------------------------------------------------------------

struct guard_case {
    const char* what;
    int32_t type;
    bool running, client_server;
    int32_t own, server;  // this machine's index and the server's
    int32_t node;         // where the packet came from
    // Runs on the output of sound_message() before it is written to bytes. Being a plain function
    // pointer, it accepts the named functions below and lambdas without captures.
    void (*fill)(net_message&);
    net_drop expect;
};

void none(net_message&) {}
void sender_unknown(net_message& m) { m.sender = -1; }
void state_far(net_message& m) { m.state.position.z = NET_MAX_Z + 1; }
void state_negative(net_message& m) { m.state.position.x = -1; }
void kind_three(net_message& m) { m.target_kind = 3; }
void weapon_20(net_message& m) { m.weapon_type = 20; }
void weapon_29(net_message& m) { m.weapon_type = 29; }
void weapon_39(net_message& m) { m.weapon_type = 39; }
// Player 9 is a number without a filled slot in the guard state, while 99 in the next function
// lies far outside the player range. Both must end in the same verdict.
void victim_9(net_message& m) { m.target[0] = 9; }
void victim_99(net_message& m) { m.target[0] = 99; }
void kills_64(net_message& m) { m.count = 64; }
void gobs_29(net_message& m) { m.count = 29; }
void kill_side_3(net_message& m) { m.kills[0].side = 3; }
void clock_nan(net_message& m) { m.clock = std::numeric_limits<double>::quiet_NaN(); }
void clock_inf(net_message& m) { m.clock = std::numeric_limits<double>::infinity(); }
void option_two(net_message& m) { m.options[1] = 2; }
void action_20(net_message& m) { m.action = 20; }
// With event[2] at 4 or 3, these two stand on either side of the limit set by mission_lines = 4,
// where lines count from 0.
void action_17_past(net_message& m) { m.action = 17; m.event[2] = 4; }
void action_17_in(net_message& m) { m.action = 17; m.event[2] = 3; }
void team_one(net_message& m) { m.target[1] = 1; }
void setup_weather_4(net_message& m) { m.setup[2] = 4; }
// This is the largest height the packed three bytes can carry, and a multiple of 16, so it
// survives packing unchanged and reaches the range check.
void snapshot_high(net_message& m) { m.snapshot[4].position.z = 0x0FFFFFF0; }

// Defaults a message of each type to what a well-behaved peer sends from node 1.
net_message sound_message(int32_t type) {
    // Fields of many types are filled at once, which is harmless because writing takes only those
    // that belong to the type. The sender is 1, so a row whose packet comes from another node has
    // to change it, unless it means to test that mismatch.
    net_message m;
    m.type = type;
    std::strcpy(m.name, "PEER");
    m.sender = 1;
    m.state.position = {1000, 2000, 300};
    m.weapon_type = 5;
    m.target[0] = 2;
    m.count = 1;
    m.options[0] = 1;
    m.action = 13;
    m.setup[0] = 1;
    return m;
}

TEST(NetGuard, EachTypeIsTakenOnlyWhereItBelongsAndOnlyWithSoundFields) {
    // Short names for the two flag columns: lobby or flight, then peer-to-peer or client-server.
    const bool L = false, F = true, P = false, C = true;
    // The three numbers in a row are this machine's index, the server's index and the node the
    // packet came from. The row with 2, 1, 1 is a snapshot from node 1 while the server is 1,
    // which shows that the source is compared with the current server index and not with 0.
    const guard_case cases[] = {
        // Lobby messages.
        {"announce in the lobby", 2, L, C, 0, 0, 1, none, NET_TAKE},
        {"announce in flight", 2, F, C, 0, 0, 1, none, NET_DROP_LOBBY_ONLY},
        {"announce claiming another sender", 2, L, C, 0, 0, 2, none, NET_DROP_SENDER},
        {"announce with no index yet", 2, L, C, 0, 0, 5, sender_unknown, NET_TAKE},
        {"own announce echoed", 2, L, C, 1, 0, 1, none, NET_DROP_OWN},
        {"new name from a client", 5, L, C, 0, 0, 1, none, NET_TAKE},
        {"options from the server", 6, L, C, 1, 0, 0, [](net_message& m) { m.sender = 0; }, NET_TAKE},
        {"options from a client", 6, L, C, 0, 0, 1, none, NET_DROP_NOT_SERVER},
        {"options word out of range", 6, L, C, 1, 0, 0, [](net_message& m) { m.sender = 0; option_two(m); }, NET_DROP_VALUE},
        {"options in flight", 6, F, C, 1, 0, 0, [](net_message& m) { m.sender = 0; }, NET_DROP_LOBBY_ONLY},
        {"launch from a client", 37, L, C, 0, 0, 1, none, NET_DROP_NOT_SERVER},
        {"wind in flight", 8, F, P, 0, 0, 1, none, NET_DROP_LOBBY_ONLY},
        {"menu choice in a deathmatch lobby", 7, L, C, 0, 0, 1, none, NET_DROP_GAME},
        // Peer-to-peer flight messages.
        {"state in a peer-to-peer flight", 12, F, P, 0, 0, 1, none, NET_TAKE},
        {"state in the lobby", 12, L, P, 0, 0, 1, none, NET_DROP_FLIGHT_ONLY},
        {"state in client-server play", 12, F, C, 0, 0, 1, none, NET_DROP_PEER_ONLY},
        {"state from a player without a drone", 12, F, P, 0, 0, 2, [](net_message& m) { m.sender = 2; },
         NET_DROP_NO_DRONE},
        {"state outside the world", 12, F, P, 0, 0, 1, state_far, NET_DROP_POSITION},
        {"state west of the world", 12, F, P, 0, 0, 1, state_negative, NET_DROP_POSITION},
        {"state with target kind 3", 12, F, P, 0, 0, 1, kind_three, NET_DROP_TARGET_KIND},
        {"state with a frame of 201 ticks", 12, F, P, 0, 0, 1, [](net_message& m) { m.ticks = 201; }, NET_DROP_VALUE},
        {"state with a frame of -1 ticks", 12, F, P, 0, 0, 1, [](net_message& m) { m.ticks = -1; }, NET_DROP_VALUE},
        {"enter game far away", 10, F, P, 0, 0, 1, state_far, NET_DROP_POSITION},
        {"player left in client-server play", 18, F, C, 0, 0, 1, none, NET_DROP_PEER_ONLY},
        // Weapons, kills and lists.
        {"weapon 5", 13, F, C, 0, 0, 1, none, NET_TAKE},
        {"weapon 20", 13, F, C, 0, 0, 1, weapon_20, NET_DROP_WEAPON},
        {"weapon 29", 13, F, C, 0, 0, 1, weapon_29, NET_DROP_WEAPON},
        {"weapon 39", 13, F, C, 0, 0, 1, weapon_39, NET_DROP_WEAPON},
        {"weapon at target kind 3", 13, F, C, 0, 0, 1, kind_three, NET_DROP_TARGET_KIND},
        {"kill of a connected player", 16, F, C, 0, 0, 1, none, NET_TAKE},
        {"kill of an unconnected player", 16, F, C, 0, 0, 1, victim_9, NET_DROP_PLAYER},
        {"kill of player 99", 16, F, C, 0, 0, 1, victim_99, NET_DROP_PLAYER},
        {"kill in the lobby", 16, L, C, 0, 0, 1, none, NET_DROP_FLIGHT_ONLY},
        {"collision with player 99", 22, F, C, 0, 0, 1, victim_99, NET_DROP_PLAYER},
        {"crash of a player without a drone", 21, F, C, 0, 0, 2, [](net_message& m) { m.sender = 2; },
         NET_DROP_NO_DRONE},
        {"flare of a player without a drone", 24, F, C, 0, 0, 2, [](net_message& m) { m.sender = 2; },
         NET_DROP_NO_DRONE},
        {"restored far away", 20, F, C, 0, 0, 1, state_far, NET_DROP_POSITION},
        {"kill list of 63", 26, F, P, 0, 0, 1, [](net_message& m) { m.count = 63; }, NET_TAKE},
        {"kill list of 64", 26, F, P, 0, 0, 1, kills_64, NET_DROP_COUNT},
        {"ground-object list of 29", 27, F, P, 0, 0, 1, gobs_29, NET_DROP_COUNT},
        {"empty kill list", 26, F, P, 0, 0, 1, [](net_message& m) { m.count = 0; }, NET_DROP_COUNT},
        {"kill record of side 3", 26, F, P, 0, 0, 1, kill_side_3, NET_DROP_SIDE},
        {"game won in a deathmatch", 28, F, C, 0, 0, 1, none, NET_DROP_GAME},
        // Client-server.
        {"client state on the server", 29, F, C, 0, 0, 1, none, NET_TAKE},
        {"client state on a client", 29, F, C, 2, 0, 1, none, NET_DROP_NOT_TO_SERVER},
        {"client state with a NaN clock", 29, F, C, 0, 0, 1, clock_nan, NET_DROP_CLOCK},
        {"client state with an infinite clock", 29, F, C, 0, 0, 1, clock_inf, NET_DROP_CLOCK},
        {"client ready on a client", 39, F, C, 2, 0, 1, none, NET_DROP_NOT_TO_SERVER},
        {"client ready in peer-to-peer play", 39, F, P, 0, 0, 1, none, NET_DROP_SERVER_ONLY},
        {"snapshot from the server", 30, F, C, 1, 0, 0, none, NET_TAKE},
        {"snapshot from a client", 30, F, C, 1, 0, 2, none, NET_DROP_NOT_SERVER},
        {"snapshot on the server", 30, F, C, 0, 0, 0, none, NET_DROP_OWN},
        {"snapshot from above the world", 30, F, C, 1, 0, 0, snapshot_high, NET_DROP_POSITION},
        {"snapshot from the new server", 30, F, C, 2, 1, 1, none, NET_TAKE},
        {"scores from a client", 36, F, C, 2, 0, 1, none, NET_DROP_NOT_SERVER},
        {"start from the server", 35, F, C, 1, 0, 0, [](net_message& m) { m.sender = 0; }, NET_TAKE},
        {"hand-over from a client", 32, F, C, 2, 0, 1, none, NET_DROP_NOT_SERVER},
        {"client left in the lobby", 33, L, C, 0, 0, 1, none, NET_DROP_FLIGHT_ONLY},
        // Ignored types.
        {"type 11", 11, F, P, 0, 0, 1, none, NET_DROP_TYPE},
        {"type 14", 14, F, P, 0, 0, 1, none, NET_DROP_TYPE},
        {"type 15", 15, F, P, 0, 0, 1, none, NET_DROP_TYPE},
        {"type 34", 34, F, P, 0, 0, 1, none, NET_DROP_TYPE},
        {"type 38", 38, F, P, 0, 0, 1, none, NET_DROP_TYPE},
        {"type 1", 1, F, P, 0, 0, 1, none, NET_DROP_TYPE},
        {"type 42", 42, F, P, 0, 0, 1, none, NET_DROP_TYPE},
        {"pilot-and-gunner record", 25, F, P, 0, 0, 1, none, NET_DROP_UNUSED},
        {"chat in flight", 41, F, C, 0, 0, 1, none, NET_TAKE},
        {"chat from node 16", 41, F, C, 0, 0, 16, none, NET_DROP_NODE},
        // A machine that joined the channel after the lobby is none of the flight's players.
        {"kill from a machine that is no player", 16, F, C, 0, 0, 5, [](net_message& m) { m.sender = 5; m.target[0] = 0; },
         NET_DROP_NOT_PLAYER},
        {"collision from a machine that is no player", 22, F, C, 0, 0, 5, [](net_message& m) { m.sender = 5; },
         NET_DROP_NOT_PLAYER},
        {"client state from a machine that is no player", 29, F, C, 0, 0, 5, [](net_message& m) { m.sender = 5; },
         NET_DROP_NOT_PLAYER},
        {"chat from a machine that is no player", 41, F, C, 0, 0, 5, [](net_message& m) { m.sender = 5; },
         NET_DROP_NOT_PLAYER},
        {"enter game from a peer not yet known", 10, F, P, 0, 0, 5, [](net_message& m) { m.sender = 5; }, NET_TAKE},
        // The lobby's wind and the take-off's ready come from the server alone.
        {"wind from the server", 8, L, C, 1, 0, 0, [](net_message& m) { m.sender = 0; }, NET_TAKE},
        {"wind from a client", 8, L, C, 0, 0, 1, none, NET_DROP_NOT_SERVER},
        {"ready from the server", 9, L, C, 1, 0, 0, [](net_message& m) { m.sender = 0; }, NET_TAKE},
        {"ready from a client", 9, L, C, 0, 0, 1, none, NET_DROP_NOT_SERVER},
    };
    for (const guard_case& c : cases) {
        SCOPED_TRACE(c.what);
        net_guard_state g;
        g.running = c.running;
        g.client_server = c.client_server;
        g.own_index = c.own;
        g.server_index = c.server;
        // The mode follows from the client-server column: such rows play mode 4, the others mode
        // 2. Rows that expect NET_DROP_GAME rely on this.
        g.game_mode = c.client_server ? 4 : 2;
        g.game_flow = 5;
        g.remote_count = 3;
        // Players 0 to 3 are connected, each in the slot of its own number, and 0xFF marks an
        // empty slot. A sender of 5 is therefore no player of the flight, whereas player 2 is one
        // and lacks only a drone, so the two refusals can be told apart.
        for (int i = 0; i < NET_PLAYERS; i++) g.slot[i] = i < 4 ? static_cast<uint8_t>(i) : 0xFF;
        g.has_drone[0] = g.has_drone[1] = g.has_drone[3] = 1;  // player 2 has none
        net_message m = sound_message(c.type);
        c.fill(m);
        uint8_t raw[600] = {};
        int32_t length = net_write_message(m, raw, sizeof raw);
        // The buffer was cleared, so setting its first byte gives a complete little-endian type
        // word, and the full length keeps the datagram from being dropped for its size before its
        // type is looked at.
        if (length == 0) {  // a type that is never sent: a header-sized datagram of it
            length = NET_MESSAGE_SIZE;
            raw[0] = static_cast<uint8_t>(c.type);
        }
        net_message got;
        // Names are compared instead of enum values so that a failure prints which verdict was
        // given.
        EXPECT_STREQ(net_drop_name(net_check_message(g, c.node, raw, length, &got)), net_drop_name(c.expect));
        // In the row without an index the sender is -1 and the node is 5, so the accepted message
        // must come back with sender 5.
        if (c.expect == NET_TAKE && c.type == 2) {
            EXPECT_EQ(got.sender, c.node) << "filed under its node";
        }
    }
}

TEST(NetGuard, TwoPlayerLobbyMessagesNeedTheOnePartner) {
    // The guard state is shared by all the rows below, and each row sets only the number of remote
    // machines and the mode. The game is not marked as running until after the loop.
    net_guard_state g;
    g.own_index = 0;
    g.game_mode = 2;
    g.remote_count = 1;
    // Four lines allow the numbers 0 to 3 in a menu choice with action 17.
    g.mission_lines = 4;
    struct row {
        const char* what;
        int32_t type, remote, mode;
        void (*fill)(net_message&);
        net_drop expect;
    } rows[] = {
        {"set-up from the partner", 40, 1, 2, none, NET_TAKE},
        {"set-up with a third machine on the channel", 40, 2, 2, none, NET_DROP_GAME},
        {"set-up in a deathmatch lobby", 40, 1, 4, none, NET_DROP_GAME},
        {"set-up with weather 4", 40, 1, 2, setup_weather_4, NET_DROP_VALUE},
        {"menu choice 13", 7, 1, 2, none, NET_TAKE},
        {"menu choice 20", 7, 1, 2, action_20, NET_DROP_VALUE},
        {"mission line 3 of 4", 7, 1, 2, action_17_in, NET_TAKE},
        {"mission line 4 of 4", 7, 1, 2, action_17_past, NET_DROP_VALUE},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        g.remote_count = r.remote;
        g.game_mode = r.mode;
        net_message m = sound_message(r.type);
        r.fill(m);
        uint8_t raw[600];
        int32_t length = net_write_message(m, raw, sizeof raw);
        net_message got;
        EXPECT_STREQ(net_drop_name(net_check_message(g, 1, raw, length, &got)), net_drop_name(r.expect));
    }
    // Capture the flag's win is taken in that game alone, for a team of -1 or 0.
    g.running = 1;
    g.game_mode = 5;
    // Once the game is running, node 1 must be one of its players, so its slot is filled before
    // the message is checked.
    g.slot[1] = 1;
    net_message won = sound_message(NET_GAME_WON);
    uint8_t raw[600];
    net_message got;
    ASSERT_EQ(net_write_message(won, raw, sizeof raw), 476);
    EXPECT_EQ(net_check_message(g, 1, raw, 476, &got), NET_TAKE);
    // Only the second target word changes between the two checks, so the refusal can come from
    // nothing but the team.
    team_one(won);
    net_write_message(won, raw, sizeof raw);
    EXPECT_EQ(net_check_message(g, 1, raw, 476, &got), NET_DROP_VALUE);
}

TEST(NetGuard, TruncatedAndPaddedDatagramsAreDropped) {
    net_guard_state g;
    uint8_t raw[600] = {};
    net_message m = sound_message(NET_CHAT), got;
    int32_t length = net_write_message(m, raw, sizeof raw);
    // A chat message is 476 bytes, and each length listed differs from that. 24 would be right for
    // type 40, which shows that the size is judged against the message's own type. The 600-byte
    // buffer keeps even 516 within bounds.
    for (int32_t n : {0, 3, 4, 24, 475, 477, 516})
        EXPECT_EQ(net_check_message(g, 1, raw, n, &got), n < 4 || n != length ? NET_DROP_LENGTH : NET_TAKE) << n;
    // A null buffer is refused even though the stated length is right. In the next check the bytes
    // are valid and only the node number is negative.
    EXPECT_EQ(net_check_message(g, 1, nullptr, 476, &got), NET_DROP_LENGTH);
    EXPECT_EQ(net_check_message(g, -1, raw, length, &got), NET_DROP_NODE);
}

}  // namespace
