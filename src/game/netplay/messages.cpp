/*
 * Turns a net_message into a fixed-length datagram and back. The type word picks a row of CODECS,
 * which gives the exact length, whether the name and sender follow the type, and the pair of
 * functions for the payload. Writing zeroes the buffer, puts the type and header and then calls
 * the writer; reading checks the length, clears the message, fills the header and then calls the
 * reader. Writers and readers use the same absolute offsets, so a change to one side has to be
 * made to the other. The snapshot record has its own packed form.
 */
#include "game/netplay/messages.h"

#include <cstring>

#include "library/os/cursor.h"

// These sizes are the wire format itself: a changed constant must stop the build instead of
// producing datagrams that the other machine refuses by length.
static_assert(NET_MESSAGE_SIZE == 476 && NET_SETUP_SIZE == 24 && NET_SNAPSHOT_SIZE == 516);
// Three 24-bit coordinates, a 24-bit speed, a 16-bit vehicle and nine 16-bit matrix elements: 9 +
// 3 + 2 + 18 = 32 bytes.
static_assert(NET_SNAPSHOT_RECORD_SIZE == 3 * 3 + 3 + 2 + 9 * 2);
// The type word and sixteen records: 4 + 16 * 32 = 516.
static_assert(NET_SNAPSHOT_SIZE == 4 + NET_PLAYERS * NET_SNAPSHOT_RECORD_SIZE);
static_assert(NET_KILL_RECORD_SIZE == 2 + 1 + 1 && NET_GOB_RECORD_SIZE == 4 + 4 + 1 + 3);
// The lists fit the payload after their count.
static_assert(22 + NET_MAX_KILLS * NET_KILL_RECORD_SIZE <= NET_MESSAGE_SIZE);
// 24 + 28 * 12 = 360, well inside 476; the kill list above ends at 22 + 63 * 4 = 274.
static_assert(24 + NET_MAX_GOBS * NET_GOB_RECORD_SIZE <= NET_MESSAGE_SIZE);

namespace {

// Offsets of the fields inside the 476-byte message.
enum : int32_t {
    // Equal values are no clash as long as no single type uses both: 68 is the speed in a state
    // message, the team in an announce and the direction in a wind message. A new field must be
    // checked against the others of its own type.
    AT_NAME = 4,
    AT_SENDER = 16,
    AT_PAYLOAD = 20,
    AT_STATE = 20,
    AT_SPEED = 68,
    AT_TEAM = 68,
    AT_VEHICLE = 72,
    AT_CLOCK = 76,
    AT_TICKS = 72,
    AT_FRAME = 76,
    AT_OPTIONS = 20,
    AT_ACTION = 40,
    AT_EVENT = 44,
    AT_WIND_SPEED = 64,
    AT_WIND_DIRECTION = 68,
    AT_WAR_SEED = 84,
    AT_RANDOM_SEED = 88,
    AT_WEAPON_TYPE = 92,
    AT_WEAPON_PARAM = 112,
    AT_TARGET_KIND = 460,
    AT_TARGET = 464,
    AT_SCORES = 20,
    AT_CHAT = 20,
    AT_COUNT = 20,
    AT_KILLS = 22,
    AT_GOBS = 24,
};

// A field of a received message: a cursor from its offset to the end.
byte_cursor field(const uint8_t* data, int32_t length, int32_t offset) {
    // Offsets count from the start of the datagram, not from the payload, so each field is found
    // without reading the ones before it.
    byte_cursor c(data, length);
    c.take(offset);
    return c;
}

// A 1.31 value from the wire; the most negative one cannot be negated and is taken one up.
int32_t fix_from_wire(uint32_t v) {
    int32_t s = static_cast<int32_t>(v);
    return s == INT32_MIN ? -INT32_MAX : s;
}

// The seek is absolute, so a writer may put its fields in any order and leave gaps, which keep the
// zeros net_write_message filled in.
void write_words(byte_writer& w, int32_t offset, const int32_t* words, int n) {
    w.seek(offset);
    for (int i = 0; i < n; i++) w.le32(static_cast<uint32_t>(words[i]));
}
// Words come back signed; a caller with an unsigned field casts the result, which keeps the bits.
void read_words(const uint8_t* d, int32_t len, int32_t offset, int32_t* words, int n) {
    byte_cursor c = field(d, len, offset);
    for (int i = 0; i < n; i++) words[i] = c.le32s();
}

void write_state(byte_writer& w, const net_state& s) {
    // Twelve words fill bytes 20 to 67: position first, then the matrix in index order. The speed
    // at 68 follows directly, so the state cannot grow without moving it.
    const int32_t words[12] = {s.position.x, s.position.y, s.position.z, s.orientation.m[0],
                               s.orientation.m[1], s.orientation.m[2], s.orientation.m[3],
                               s.orientation.m[4], s.orientation.m[5], s.orientation.m[6],
                               s.orientation.m[7], s.orientation.m[8]};
    write_words(w, AT_STATE, words, 12);
}
void read_state(const uint8_t* d, int32_t len, net_state* s) {
    int32_t words[12];
    read_words(d, len, AT_STATE, words, 12);
    s->position = {words[0], words[1], words[2]};
    // Only the matrix elements go through fix_from_wire: 0x80000000 becomes -0x7FFFFFFF, so later
    // maths can negate any element. The position words are taken as they come.
    for (int i = 0; i < 9; i++) s->orientation.m[i] = fix_from_wire(static_cast<uint32_t>(words[3 + i]));
}

void write_word(byte_writer& w, int32_t offset, int32_t v) {
    write_words(w, offset, &v, 1);
}
int32_t read_word(const uint8_t* d, int32_t len, int32_t offset) {
    int32_t v = 0;
    read_words(d, len, offset, &v, 1);
    return v;
}

// Each type's payload, after the header that every type but 30 and 40 has.
using writer_fn = void (*)(const net_message&, byte_writer&);
using reader_fn = void (*)(const uint8_t*, int32_t, net_message*);

// For types that are nothing but a header; their payload goes out as zeros.
void write_nothing(const net_message&, byte_writer&) {}
// The payload bytes are ignored, and the message keeps the defaults net_read_message gave it.
void read_nothing(const uint8_t*, int32_t, net_message*) {}

void write_announce(const net_message& m, byte_writer& w) {
    write_word(w, AT_TEAM, m.team);
    write_word(w, AT_VEHICLE, m.vehicle);
}
void read_announce(const uint8_t* d, int32_t len, net_message* m) {
    m->team = read_word(d, len, AT_TEAM);
    m->vehicle = read_word(d, len, AT_VEHICLE);
}

// Five words at 20 to 39, ending just before the action word at 40 that a menu choice uses.
void write_options(const net_message& m, byte_writer& w) {
    write_words(w, AT_OPTIONS, m.options, 5);
}
void read_options(const uint8_t* d, int32_t len, net_message* m) {
    read_words(d, len, AT_OPTIONS, m->options, 5);
}

// The action takes bytes 40 to 43 and the five event words 44 to 63.
void write_menu_choice(const net_message& m, byte_writer& w) {
    write_word(w, AT_ACTION, m.action);
    write_words(w, AT_EVENT, m.event, 5);
}
void read_menu_choice(const uint8_t* d, int32_t len, net_message* m) {
    m->action = read_word(d, len, AT_ACTION);
    read_words(d, len, AT_EVENT, m->event, 5);
}

void write_wind(const net_message& m, byte_writer& w) {
    write_word(w, AT_WIND_SPEED, m.wind_speed);
    write_word(w, AT_WIND_DIRECTION, m.wind_direction);
}
void read_wind(const uint8_t* d, int32_t len, net_message* m) {
    m->wind_speed = read_word(d, len, AT_WIND_SPEED);
    m->wind_direction = read_word(d, len, AT_WIND_DIRECTION);
}

void write_enter_game(const net_message& m, byte_writer& w) {
    write_state(w, m.state);
    // The seeds are unsigned but travel through the signed word helpers; the casts both ways keep
    // all 32 bits.
    write_word(w, AT_WAR_SEED, static_cast<int32_t>(m.war_seed));
    write_word(w, AT_RANDOM_SEED, static_cast<int32_t>(m.random_seed));
}
void read_enter_game(const uint8_t* d, int32_t len, net_message* m) {
    read_state(d, len, &m->state);
    m->war_seed = static_cast<uint32_t>(read_word(d, len, AT_WAR_SEED));
    m->random_seed = static_cast<uint32_t>(read_word(d, len, AT_RANDOM_SEED));
}

// The kind at 460 and three words at 464 to 475 are the last 16 bytes of the message. All three
// words travel whatever the kind is, so the receiver has to look at the kind before using them.
void write_target(const net_message& m, byte_writer& w) {
    write_word(w, AT_TARGET_KIND, m.target_kind);
    write_words(w, AT_TARGET, m.target, 3);
}
void read_target(const uint8_t* d, int32_t len, net_message* m) {
    m->target_kind = read_word(d, len, AT_TARGET_KIND);
    read_words(d, len, AT_TARGET, m->target, 3);
}

// Uses both ends of the payload: state, speed, ticks and frame in bytes 20 to 79, the target from
// 460 on.
void write_own_state(const net_message& m, byte_writer& w) {
    write_state(w, m.state);
    write_word(w, AT_SPEED, m.speed);
    write_word(w, AT_TICKS, m.ticks);
    write_word(w, AT_FRAME, m.frame);
    write_target(m, w);
}
void read_own_state(const uint8_t* d, int32_t len, net_message* m) {
    read_state(d, len, &m->state);
    m->speed = read_word(d, len, AT_SPEED);
    m->ticks = read_word(d, len, AT_TICKS);
    m->frame = read_word(d, len, AT_FRAME);
    read_target(d, len, m);
}

void write_weapon_fired(const net_message& m, byte_writer& w) {
    write_word(w, AT_WEAPON_TYPE, m.weapon_type);
    write_word(w, AT_WEAPON_PARAM, m.weapon_param);
    write_target(m, w);
}
void read_weapon_fired(const uint8_t* d, int32_t len, net_message* m) {
    m->weapon_type = read_word(d, len, AT_WEAPON_TYPE);
    m->weapon_param = read_word(d, len, AT_WEAPON_PARAM);
    read_target(d, len, m);
}

// Kill, object destroyed, crashed, collided and game won: two words at +464 and +468.
void write_numbers(const net_message& m, byte_writer& w) {
    // Only the first two target words are sent; the third is zero after a read because the message
    // was cleared first.
    write_words(w, AT_TARGET, m.target, 2);
}
void read_numbers(const uint8_t* d, int32_t len, net_message* m) {
    read_words(d, len, AT_TARGET, m->target, 2);
}

// The vehicle sits at 72 as in an announce, so bytes 68 to 71, the speed in other state messages,
// stay zero here.
void write_restored(const net_message& m, byte_writer& w) {
    write_state(w, m.state);
    write_word(w, AT_VEHICLE, m.vehicle);
}
void read_restored(const uint8_t* d, int32_t len, net_message* m) {
    read_state(d, len, &m->state);
    m->vehicle = read_word(d, len, AT_VEHICLE);
}

// A list's count byte is written as given, so that a count the reader refuses can be tested;
// only the records that fit are written.
void write_kill_list(const net_message& m, byte_writer& w) {
    w.seek(AT_COUNT);
    w.u8(static_cast<uint8_t>(m.count));
    w.seek(AT_KILLS);
    // The record count is clamped apart from the count byte: with a count of 70 the byte says 70
    // but 63 records follow, and a negative count writes none.
    int32_t n = m.count < 0 ? 0 : m.count > NET_MAX_KILLS ? NET_MAX_KILLS : m.count;
    for (int32_t i = 0; i < n; i++) {
        w.le16(static_cast<uint16_t>(m.kills[i].drone_number));
        w.u8(m.kills[i].task_number);
        w.u8(m.kills[i].side);
    }
}
// All 63 slots are read whatever the count says; slots past the sender's records come out as
// zeros. The count may be anything up to 255, so it must be checked before it is used to index
// kills.
void read_kill_list(const uint8_t* d, int32_t len, net_message* m) {
    byte_cursor c = field(d, len, AT_COUNT);
    m->count = c.u8();
    c = field(d, len, AT_KILLS);
    for (net_kill_record& k : m->kills) {
        k.drone_number = static_cast<int16_t>(c.le16());
        k.task_number = c.u8();
        k.side = c.u8();
    }
}

void write_gob_list(const net_message& m, byte_writer& w) {
    w.seek(AT_COUNT);
    w.u8(static_cast<uint8_t>(m.count));
    w.seek(AT_GOBS);
    int32_t n = m.count < 0 ? 0 : m.count > NET_MAX_GOBS ? NET_MAX_GOBS : m.count;
    for (int32_t i = 0; i < n; i++) {
        w.le32(static_cast<uint32_t>(m.gobs[i].x));
        w.le32(static_cast<uint32_t>(m.gobs[i].y));
        w.u8(m.gobs[i].side);
        // Three padding bytes bring the record to 12; skipping them leaves them zero.
        w.put(3);
    }
}
// As with the kill list, all 28 slots are filled and the count is passed on unchecked.
void read_gob_list(const uint8_t* d, int32_t len, net_message* m) {
    byte_cursor c = field(d, len, AT_COUNT);
    m->count = c.u8();
    c = field(d, len, AT_GOBS);
    for (net_gob_record& g : m->gobs) {
        g.x = c.le32s();
        g.y = c.le32s();
        g.side = c.u8();
        // Steps over the padding; without this every record after the first would be read from the
        // wrong place.
        c.take(3);
    }
}

void write_client_state(const net_message& m, byte_writer& w) {
    write_state(w, m.state);
    write_word(w, AT_SPEED, m.speed);
    // The clock travels as the bit pattern of the double, low word first. For 1.0,
    // 0x3FF0000000000000, the words are 0 and 0x3FF00000. Copying the bits avoids any rounding.
    uint64_t bits = 0;
    std::memcpy(&bits, &m.clock, sizeof bits);
    w.seek(AT_CLOCK);
    w.le32(static_cast<uint32_t>(bits));
    w.le32(static_cast<uint32_t>(bits >> 32));
}
void read_client_state(const uint8_t* d, int32_t len, net_message* m) {
    read_state(d, len, &m->state);
    m->speed = read_word(d, len, AT_SPEED);
    byte_cursor c = field(d, len, AT_CLOCK);
    // The low word is read in a statement of its own so that the order of the two reads is fixed.
    uint64_t bits = c.le32();
    bits |= static_cast<uint64_t>(c.le32()) << 32;
    std::memcpy(&m->clock, &bits, sizeof bits);
}

// Sixteen words, bytes 20 to 83, one for each player number.
void write_scores(const net_message& m, byte_writer& w) {
    write_words(w, AT_SCORES, m.scores, NET_PLAYERS);
}
void read_scores(const uint8_t* d, int32_t len, net_message* m) {
    read_words(d, len, AT_SCORES, m->scores, NET_PLAYERS);
}

void write_client_ready(const net_message& m, byte_writer& w) {
    write_word(w, AT_VEHICLE, m.vehicle);
}
void read_client_ready(const uint8_t* d, int32_t len, net_message* m) {
    m->vehicle = read_word(d, len, AT_VEHICLE);
}

void write_chat(const net_message& m, byte_writer& w) {
    w.seek(AT_CHAT);
    // A text of the full 80 characters goes out without a terminator; a shorter one is followed by
    // the zeros already in the buffer.
    w.bytes(m.chat, static_cast<int32_t>(strnlen(m.chat, NET_CHAT_LENGTH)));
}
void read_chat(const uint8_t* d, int32_t len, net_message* m) {
    byte_cursor c = field(d, len, AT_CHAT);
    // The 80 bytes need not hold a terminator, so the length limit goes along to net_copy_text,
    // which cuts the text at the first unprintable byte and ends it.
    const uint8_t* text = c.take(NET_CHAT_LENGTH);
    net_copy_text(m->chat, text ? reinterpret_cast<const char*>(text) : "", NET_CHAT_LENGTH);
}

// The two types without a header.
void write_snapshot(const net_message& m, byte_writer& w) {
    // Continues right after the type word, where net_write_message left the writer, so player i
    // has bytes 4 + 32 * i onwards and player 15 ends at 515. A seek or write before this loop
    // would shift every record.
    for (int i = 0; i < NET_PLAYERS; i++)
        if (uint8_t* p = w.put(NET_SNAPSHOT_RECORD_SIZE)) net_pack_snapshot_record(m.snapshot[i], p);
}
void read_snapshot(const uint8_t* d, int32_t len, net_message* m) {
    // Steps over the type word, which net_read_message has already read.
    byte_cursor c = field(d, len, 4);
    for (net_snapshot_record& r : m->snapshot)
        if (const uint8_t* p = c.take(NET_SNAPSHOT_RECORD_SIZE)) net_unpack_snapshot_record(p, &r);
}

// Five words from offset 4 fill the 24-byte datagram exactly.
void write_setup(const net_message& m, byte_writer& w) {
    write_words(w, 4, m.setup, 5);
}
void read_setup(const uint8_t* d, int32_t len, net_message* m) {
    read_words(d, len, 4, m->setup, 5);
}

// How one type travels. The length is both what is written and the only length accepted when
// reading.
struct codec {
    int32_t type;
    int32_t length;
    bool header;  // type, name and sender
    writer_fn write;
    reader_fn read;
};

// A type without a row, such as NET_PAIR_STATE, has length 0 and is neither written nor read. A
// new message needs its row here as well as its writer and reader.
const codec CODECS[] = {
    {NET_ANNOUNCE, NET_MESSAGE_SIZE, true, write_announce, read_announce},
    {NET_ANNOUNCE_REPLY, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_COUNT_PLAYERS, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_NEW_NAME, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_OPTIONS, NET_MESSAGE_SIZE, true, write_options, read_options},
    {NET_MENU_CHOICE, NET_MESSAGE_SIZE, true, write_menu_choice, read_menu_choice},
    {NET_WIND, NET_MESSAGE_SIZE, true, write_wind, read_wind},
    {NET_READY, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_ENTER_GAME, NET_MESSAGE_SIZE, true, write_enter_game, read_enter_game},
    {NET_OWN_STATE, NET_MESSAGE_SIZE, true, write_own_state, read_own_state},
    {NET_WEAPON_FIRED, NET_MESSAGE_SIZE, true, write_weapon_fired, read_weapon_fired},
    {NET_KILL, NET_MESSAGE_SIZE, true, write_numbers, read_numbers},
    {NET_OBJECT_DESTROYED, NET_MESSAGE_SIZE, true, write_numbers, read_numbers},
    {NET_PLAYER_LEFT, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_LEFT_GAME, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_RESTORED, NET_MESSAGE_SIZE, true, write_restored, read_restored},
    {NET_CRASHED, NET_MESSAGE_SIZE, true, write_numbers, read_numbers},
    {NET_COLLIDED, NET_MESSAGE_SIZE, true, write_numbers, read_numbers},
    {NET_CHAFF, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_FLARE, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_KILL_LIST, NET_MESSAGE_SIZE, true, write_kill_list, read_kill_list},
    {NET_GOB_LIST, NET_MESSAGE_SIZE, true, write_gob_list, read_gob_list},
    {NET_GAME_WON, NET_MESSAGE_SIZE, true, write_numbers, read_numbers},
    {NET_CLIENT_STATE, NET_MESSAGE_SIZE, true, write_client_state, read_client_state},
    {NET_SNAPSHOT, NET_SNAPSHOT_SIZE, false, write_snapshot, read_snapshot},
    {NET_ALL_READY, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_SERVER_HANDOVER, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_CLIENT_LEFT, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_START, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_SCORES, NET_MESSAGE_SIZE, true, write_scores, read_scores},
    {NET_LAUNCH, NET_MESSAGE_SIZE, true, write_nothing, read_nothing},
    {NET_CLIENT_READY, NET_MESSAGE_SIZE, true, write_client_ready, read_client_ready},
    {NET_GAME_SETUP, NET_SETUP_SIZE, false, write_setup, read_setup},
    {NET_CHAT, NET_MESSAGE_SIZE, true, write_chat, read_chat},
};

const codec* codec_of(int32_t type) {
    for (const codec& c : CODECS)
        if (c.type == type) return &c;
    return nullptr;
}

// The 24-bit fields of the snapshot record.
void put24(uint8_t* p, uint32_t v) {
    // Low byte first: 0x123456 is stored as 56 34 12. Bits above the 24th are dropped, so the
    // caller must bring the value into range.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}
// The result is not sign-extended; a caller with a signed field does that itself. When fewer than
// three bytes are left the value is 0.
uint32_t get24(byte_cursor& c) {
    const uint8_t* p = c.take(3);
    return p ? p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16 : 0;
}

}  // namespace

int32_t net_message_length(int32_t type) {
    const codec* c = codec_of(type);
    return c ? c->length : 0;
}

int32_t net_write_message(const net_message& m, uint8_t* out, int32_t room) {
    const codec* c = codec_of(m.type);
    // Nothing is written for an unknown type, a null buffer or too little room.
    if (!c || !out || room < c->length) return 0;
    // Gaps, padding and unused payload thereby go out as zeros and not as whatever the buffer held
    // before.
    std::memset(out, 0, static_cast<size_t>(c->length));
    // The writer is bounded by the type's length, not by the room, so a payload that runs too far
    // fails even in a larger buffer.
    byte_writer w(out, c->length);
    w.le32(static_cast<uint32_t>(m.type));
    if (c->header) {
        w.seek(AT_NAME);
        // An eight-character name fills its field and has no terminator on the wire.
        w.bytes(m.name, static_cast<int32_t>(strnlen(m.name, NET_NAME_LENGTH)));
        write_word(w, AT_SENDER, m.sender);
    }
    c->write(m, w);
    // On a failed write the buffer has already been changed, so only the returned length tells
    // whether it may be sent.
    return w.ok ? c->length : 0;
}

bool net_read_message(const uint8_t* data, int32_t length, net_message* m) {
    byte_cursor head(data, length);
    int32_t type = head.le32s();
    // The type is looked up only when the four bytes were there, so an empty or short datagram is
    // refused like an unknown type.
    const codec* c = head.ok ? codec_of(type) : nullptr;
    // Up to here *m is untouched, so a refused datagram leaves the caller's message as it was. The
    // exact length is also what lets the header and the readers take their fields without further
    // checks.
    if (!c || length != c->length) return false;
    *m = net_message{};
    m->type = type;
    if (c->header) {
        net_copy_text(m->name, reinterpret_cast<const char*>(data + AT_NAME), NET_NAME_LENGTH);
        m->sender = read_word(data, length, AT_SENDER);
    }
    c->read(data, length, m);
    return true;
}

void net_pack_snapshot_record(const net_snapshot_record& r, uint8_t out[NET_SNAPSHOT_RECORD_SIZE]) {
    // The record has no offsets: the order of the calls is the format, and the unpacking below
    // must follow it step by step.
    byte_writer w(out, NET_SNAPSHOT_RECORD_SIZE);
    const int32_t xyz[3] = {r.position.x, r.position.y, r.position.z};
    // Dropping 4 bits makes 28-bit positions fit: 0x01234567 is sent as 0x123456 and comes back as
    // 0x01234560. Only values from 0 to 0x0FFFFFFF survive; a negative one would come back
    // positive.
    for (int32_t v : xyz) put24(w.put(3), static_cast<uint32_t>(v) >> 4);
    // Keeps the low 24 bits, enough for speeds from -8388608 to 8388607.
    put24(w.put(3), static_cast<uint32_t>(r.speed));
    w.le16(static_cast<uint16_t>(r.vehicle));
    // The upper half of each 1.31 element is kept: 0x40000000 is sent as 0x4000.
    for (int32_t e : r.orientation.m) w.le16(static_cast<uint16_t>(e >> 16));
}

void net_unpack_snapshot_record(const uint8_t in[NET_SNAPSHOT_RECORD_SIZE], net_snapshot_record* r) {
    byte_cursor c(in, NET_SNAPSHOT_RECORD_SIZE);
    int32_t xyz[3];
    for (int32_t& v : xyz) v = static_cast<int32_t>(get24(c) << 4);
    r->position = {xyz[0], xyz[1], xyz[2]};
    uint32_t speed = get24(c);
    // Shifting up and back down copies bit 23 into the top byte: 0xFFFFFF becomes -1.
    r->speed = static_cast<int32_t>(speed << 8) >> 8;
    r->vehicle = static_cast<int16_t>(c.le16());
    vector3 rows[3];
    bool zero_row = false;
    for (vector3& row : rows) {
        int32_t e[3];
        for (int32_t& v : e) {
            int32_t s = static_cast<int16_t>(c.le16());
            // -32768 would scale to the most negative 32-bit value, which cannot be negated, so it
            // is taken one up as in fix_from_wire. 0x4000 gives 0x40000000 again.
            v = (s == -32768 ? -32767 : s) * 65536;
        }
        row = {e[0], e[1], e[2]};
        // A row of zeros has no direction and cannot be brought to unit length.
        zero_row |= e[0] == 0 && e[1] == 0 && e[2] == 0;
    }
    // One such row replaces the whole orientation with the identity; position, speed and vehicle
    // are kept.
    if (zero_row) {
        r->orientation = {{FIX_ONE, 0, 0, 0, FIX_ONE, 0, 0, 0, FIX_ONE}};
        return;
    }
    for (int i = 0; i < 3; i++) {
        // Cutting the elements to 16 bits leaves the rows slightly off unit length, which this
        // puts right row by row.
        vector_normalise(rows[i]);
        r->orientation.m[3 * i] = rows[i].x;
        r->orientation.m[3 * i + 1] = rows[i].y;
        r->orientation.m[3 * i + 2] = rows[i].z;
    }
}

// The output needs limit + 1 bytes. The limit is tested before the byte is read, so the input may
// lack a terminator. Bytes from 0x80 up also end the text, whether char is signed or not.
void net_copy_text(char* out, const char* in, int32_t limit) {
    int32_t n = 0;
    while (n < limit && in[n] >= 0x20 && in[n] <= 0x7E) {
        out[n] = in[n];
        n++;
    }
    out[n] = 0;
}
