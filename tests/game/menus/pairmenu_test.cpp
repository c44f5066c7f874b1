/*
 * Checks the rules of the two-player set-up screen without building its objects. The fixture gives
 * the modem code a dialogue record of its own, a port opener that does nothing and a fixed
 * character width; tests then type keys, load preferences or pass on a partner's choices, and read
 * the result from that record, the key buffers or the returned refusal text. The record, the width
 * function and the network tables are reached through globals, so each is put back after use.
 */
#include "game/menus/modemprf/pairmenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/core/state.h"
#include "game/netplay/modem.h"
#include "game/netplay/netplay.h"
#include "game/netplay/players.h"
#include "library/config/prefs.h"

namespace {

// Takes the place of opening a serial port, so choosing a connection touches no hardware.
void no_port(pair_modem&, int32_t) {}

// The screen's rules without its objects, on a dialogue record of the test's own.
struct TwoPlayerScreen : ::testing::Test {
    pair_modem m{};
    int32_t (*width)(const char*) = nullptr;

    void SetUp() override {
        m.open_port = no_port;
        // The record is put in use before the defaults and preferences are loaded, so settings
        // made from here on land in m.
        modem_use(&m);
        modem_screen_use_defaults();
        prefs_load(nullptr);
        width = pairmenu_text_width;
        // Five pixels a character: 214 pixels hold 42.
        pairmenu_text_width = [](const char* t) { return static_cast<int32_t>(std::strlen(t)) * 5; };
    }
    void TearDown() override {
        pairmenu_text_width = width;
        // The record is let go before the connection choice is reset, as m is about to be
        // destroyed.
        modem_use(nullptr);
        pairmenu_connect_type(CONNECT_DIRECT);
    }
};

TEST_F(TwoPlayerScreen, EachComPortSetsItsInterrupt) {
    // The results are positions in the interrupt choice, not the interrupt numbers themselves: 2
    // means IRQ 4 and 1 means IRQ 3.
    const int32_t irq_of_port[4] = {2, 1, 2, 1};  // IRQ 4, 3, 4, 3
    for (int32_t port = 0; port < 4; port++) EXPECT_EQ(pairmenu_irq_for_port(port), irq_of_port[port]) << port;
}

TEST_F(TwoPlayerScreen, ThePhoneNumberTakesItsCharactersUpToItsLimits) {
    // Fifty characters and the closing zero.
    char number[51] = {};
    // A key function returns true when it has used the key, so the editing keys 8 and 27 count as
    // taken too. A refused key leaves the text as it was.
    for (const char* c = "0123456789%*+,-\\"; *c; c++) EXPECT_TRUE(pairmenu_phone_key(number, *c)) << *c;
    for (int ch : {int{'a'}, int{'.'}, int{' '}, int{'#'}, int{'('}, 0, 200}) EXPECT_FALSE(pairmenu_phone_key(number, ch)) << ch;
    EXPECT_STREQ(number, "0123456789%*+,-\\");
    EXPECT_TRUE(pairmenu_phone_key(number, 8));
    EXPECT_STREQ(number, "0123456789%*+,-");
    EXPECT_TRUE(pairmenu_phone_key(number, 27));
    EXPECT_STREQ(number, "");

    // Forty-two digits take 210 of the 214 pixels; one more would need 215.
    int32_t added = 0;
    while (pairmenu_phone_key(number, '5')) added++;
    EXPECT_EQ(added, 42) << "the 43rd digit would make it 215 pixels wide";

    // With no width at all the pixel limit drops out and the limit of 50 characters is left. The
    // bound of 100 in the loop ends it should that limit fail.
    pairmenu_text_width = [](const char*) { return 0; };
    number[0] = 0;
    added = 0;
    while (pairmenu_phone_key(number, '5') && added < 100) added++;
    EXPECT_EQ(added, 50) << "at most 50 characters however narrow";
}

TEST_F(TwoPlayerScreen, TheModemCommandAndABookNameTakeAnyCharacter) {
    char command[51] = {};
    for (const char* c = "AT%C0 \"x\""; *c; c++) EXPECT_TRUE(pairmenu_command_key(command, *c));
    EXPECT_STREQ(command, "AT%C0 \"x\"");
    char name[21] = {};
    // Seventeen characters take 85 of the 87 pixels and an eighteenth would need 90.
    int32_t added = 0;
    while (pairmenu_name_key(name, 'a') && added < 100) added++;
    EXPECT_EQ(added, 17) << "87 pixels hold 17 characters of five";
    // The name keeps its 17 characters, so with the width out of the way three more fit before the
    // limit of 20, which fills the buffer of 21 with its closing zero.
    pairmenu_text_width = [](const char*) { return 0; };
    while (pairmenu_name_key(name, 'a') && added < 100) added++;
    EXPECT_EQ(std::strlen(name), 20u);
}

TEST_F(TwoPlayerScreen, StoredSerialSettingsOutOfRangeTakeTheirDefaults) {
    // Each stored value is just outside its range. Loading replaces it with the default and writes
    // the default back, so the preferences and the record agree afterwards.
    prefs_set_int("COM_PORT", 7);
    prefs_set_int("IRQ_NUMBER", -1);
    prefs_set_int("BAUD_RATE", 8);
    prefs_set_int("MODEM_TYPE", 5);
    prefs_set_int("PHONE_TYPE", 2);
    pairmenu_load_serial_settings();
    EXPECT_EQ(m.settings.com_port, 1);
    EXPECT_EQ(m.settings.interrupt, 1);
    EXPECT_EQ(m.settings.baud, 5);
    EXPECT_EQ(m.settings.modem_type, 0);
    EXPECT_EQ(m.settings.phone_type, 0);
    for (const char* key : {"COM_PORT", "IRQ_NUMBER", "MODEM_TYPE", "PHONE_TYPE"})
        EXPECT_NE(prefs_lookup(key), nullptr) << key;
    EXPECT_STREQ(prefs_lookup("BAUD_RATE"), "5") << "saved back";

    prefs_set_int("COM_PORT", 3);
    // The highest baud choice still accepted is 7; the 8 above was replaced by 5.
    prefs_set_int("BAUD_RATE", 7);
    pairmenu_load_serial_settings();
    EXPECT_EQ(m.settings.com_port, 3);
    EXPECT_EQ(m.settings.baud, 7);
}

TEST_F(TwoPlayerScreen, ThePhoneBookFromThePreferences) {
    prefs_set_string("PHONE_BOOK_NAME1", "Base");
    prefs_set_string("PHONE_BOOK_NUMBER1", "555*0100");
    prefs_set_string("PHONE_BOOK_NAME2", "No number");
    pairmenu_load_phone_book();
    // The number in the key is the index in the book. Nothing is stored for entry 0, so it shows a
    // dash, while entry 2 keeps its name though it has no number.
    EXPECT_STREQ(pairmenu_book[0].name, "-");
    EXPECT_FALSE(pairmenu_book[0].has_number);
    EXPECT_STREQ(pairmenu_book[1].name, "Base");
    EXPECT_STREQ(pairmenu_book[1].number, "555*0100");
    EXPECT_STREQ(pairmenu_book[2].name, "No number");
    EXPECT_FALSE(pairmenu_book[2].has_number);
}

TEST_F(TwoPlayerScreen, TheAreasFollowTheConnectionChoice) {
    struct row {
        int32_t choice;
        bool direct, modem, network;
    } rows[] = {{CONNECT_MODEM, false, true, false}, {CONNECT_DIRECT, true, false, false}};
    for (const row& c : rows) {
        pairmenu_connect_type(c.choice);
        pairmenu_areas a = pairmenu_areas_shown();
        EXPECT_EQ(a.direct, c.direct) << c.choice;
        EXPECT_EQ(a.modem, c.modem) << c.choice;
        EXPECT_EQ(a.network, c.network) << c.choice;
        EXPECT_EQ(m.settings.connection, c.choice);
        // Choosing the modem starts a job, and a running job can hold up the next change of
        // connection. No modem answers here, so the test ends the job itself.
        m.job = JOB_IDLE;  // the modem has answered its set-up
    }
    EXPECT_TRUE(pairmenu_areas_shown().combat);
    // The combat area belongs to game type 1; with 2, Single Missions, it is hidden.
    m.settings.game_type = 2;
    EXPECT_FALSE(pairmenu_areas_shown().combat);

    // Network while the modem hangs up: the channel row shows, the connection stays Modem.
    pairmenu_connect_type(CONNECT_MODEM);
    // Hanging up leaves a job running, so the change to Network is shown but not yet stored as the
    // connection.
    modem_hang_up(true, true);
    pairmenu_connect_type(CONNECT_NETWORK);
    EXPECT_TRUE(pairmenu_areas_shown().network);
    EXPECT_EQ(m.settings.connection, CONNECT_MODEM);
    m.job = JOB_IDLE;
}

}  // namespace

namespace {

// The node names the network would give, by slot (null: not in use).
const char* node_names[NET_PLAYERS] = {};
const char* node_name(int32_t n) {
    return node_names[n];
}

TEST_F(TwoPlayerScreen, ANetworkStartIsRefusedUntilBothPlayersAreLoggedIn) {
    struct row {
        const char* what;
        int32_t own_index;
        const char* node0;
        const char* name0;
        const char* node1;
        const char* name1;
        // Null means the start is allowed.
        const char* refusal;
    } rows[] = {
        {"no index yet", -1, "alpha", "alpha", "bravo", "bravo", "Not Connected to Network. Try another channel"},
        {"a node without a name", 0, "alpha", "alpha", "", "bravo", "You must have another player"},
        {"a player without a name", 0, "alpha", "alpha", "bravo", "", "You must have another player"},
        {"a name that is not the node's", 0, "alpha", "alpha", "bravo", "charlie",
         "Not logged in properly. Try another channel"},
        {"the own entry shows a display name", 1, "alpha", "alpha", "bravo", "Player 2", nullptr},
        {"both logged in", 0, "alpha", "alpha", "bravo", "bravo", nullptr},
    };
    for (const row& c : rows) {
        net_reset_player_names();
        // The index is set after the names are reset, and so are the slots below; the entries then
        // describe two players in slots 0 and 1.
        net_own_index = c.own_index;
        for (const char*& n : node_names) n = nullptr;
        node_names[0] = c.node0;
        node_names[1] = c.node1;
        net_set_player_name(net_player_table[0], c.name0);
        net_set_player_name(net_player_table[1], c.name1);
        net_player_table[0].slot = 0;
        net_player_table[1].slot = 1;
        const char* refusal = pairmenu_network_refusal(node_name);
        if (c.refusal)
            EXPECT_STREQ(refusal, c.refusal) << c.what;
        else
            EXPECT_EQ(refusal, nullptr) << c.what;
    }
    // A player entry whose node has gone still counts.
    node_names[1] = nullptr;
    // The last row's player entry still has slot 1 and the name bravo, but its node gives no name,
    // and that is enough to refuse.
    EXPECT_STREQ(pairmenu_network_refusal(node_name), "You must have another player");
    net_reset_player_names();
    net_own_index = -1;
}

}  // namespace

namespace {

// The partner's settings as the network relays them: this machine's follow, and a position
// taken there puts this machine in the other.
TEST_F(TwoPlayerScreen, ThePartnersRelayedSettingsAreTakenHere) {
    struct row {
        const char* what;
        // The rows build on each other, since the settings are not reset between them: Overcast
        // sets weather to 1, and it is still 1 in the rows that follow.
        int32_t action, value;
        int32_t game_type, weather, night, crashing, player_two, partner;
    } rows[] = {
        {"Single Missions", 1, 2, 2, 0, 0, 0, 0, 0},
        {"Combat again", 1, 1, 1, 0, 0, 0, 0, 0},
        {"a game type of neither kind toggles", 1, 9, 2, 0, 0, 0, 0, 0},
        {"Thick Fog", 5, 0, 2, 3, 0, 0, 0, 0},
        {"Overcast", 3, 0, 2, 1, 0, 0, 0, 0},
        {"Night", 7, 0, 2, 1, 1, 0, 0, 0},
        {"Crashing Enabled", 9, 0, 2, 1, 1, 1, 0, 0},
        {"No Crashing", 8, 0, 2, 1, 1, 0, 0, 0},
        {"the partner became player 1", 10, 0, 2, 1, 1, 0, 1, 1},
        {"the partner became player 2", 11, 0, 2, 1, 1, 0, 0, 2},
        {"Start Game is not a setting", 12, 0, 2, 1, 1, 0, 0, 2},
    };
    link_partner_number = 0;
    net_game_active = 1;
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        // The value of the choice travels in the third place, as in the relayed mission line.
        int32_t ev[5] = {13, -1, c.value, 0, 0};
        pairmenu_menu_choice(c.action, ev);
        const pair_menu_settings& s = m.settings;
        EXPECT_EQ(s.game_type, c.game_type);
        EXPECT_EQ(s.weather, c.weather);
        EXPECT_EQ(s.night, c.night);
        EXPECT_EQ(s.crashing, c.crashing);
        EXPECT_EQ(s.player_two, c.player_two);
        EXPECT_EQ(link_partner_number, c.partner);
        EXPECT_EQ(two_player_number, c.player_two ? 2 : 1);
        EXPECT_STREQ(pairmenu_display_name, c.player_two ? "Player 2" : "Player 1");
    }
    link_partner_number = 0;
    net_game_active = 0;
    // Runs after the network flag is cleared, so the game type is worked out again for a machine
    // without a network game.
    net_setup_game_type();
}

}  // namespace
