// The on-line manual: "manual\page%04d.lbm" at 600 x 600 in colours 0..111 of their own, and the
// help screen's stripe "menuscrn\istripe.lbm" with its navigation buttons.
#include <cstring>
#include <string>
#include <vector>

#include "library/graphics/picture.h"
#include "tools/mkdata/help_keys.h"
#include "tools/mkdata/menus.h"

namespace {

constexpr int W = 600, H = 600;
// Paper, ink and headings of the pages, within the page's own colours 0..111.
constexpr uint8_t PAPER = 60, RULE = 40, INK = 100, HEAD = 101, KEY = 102, BAND = 20;

// Entries 1..63 climb by 2 a step from a dark to a pale paper tone: BAND, 20, is (160, 150, 120)
// and PAPER, 60, is (240, 230, 200). The top entry, 63, reaches 246, so no value overflows its
// byte.
void page_palette(uint8_t* pal) {
    memset(pal, 0, 768);
    for (int i = 1; i < 64; i++) {
        pal[i * 3] = static_cast<uint8_t>(120 + i * 2);
        pal[i * 3 + 1] = static_cast<uint8_t>(110 + i * 2);
        pal[i * 3 + 2] = static_cast<uint8_t>(80 + i * 2);
    }
    const uint8_t fixed[3][3] = {{24, 22, 30}, {150, 30, 20}, {20, 50, 130}};
    // The three rows land on INK, HEAD and KEY in that order, so those constants must stay
    // consecutive. They lie above the ramp's last entry, 63, and leave it intact.
    for (int i = 0; i < 3; i++) memcpy(pal + (INK + i) * 3, fixed[i], 3);
}

// A text that starts with '#' is a heading when the key is null. write_page tests the key first,
// so beside a key the '#' would be printed as it stands.
struct line {
    const char* key;  // null: a plain line of text
    const char* text;
};

// The strings and the key table are borrowed, not owned, and must outlive the page. The last two
// members have defaults, so an ordinary page names just its number, title and lines.
struct page {
    int number;
    const char* title;
    std::vector<line> lines;
    const std::vector<help_key_line>* keys = nullptr;  // a KEYS page: its keys, in small print
    const char* more = nullptr;                         // the line that leads on to the next one
};

// Draws from the top down with a running y and writes the result as one picture. Nothing breaks a
// long page: y is not compared with the foot line at H - 24, so whoever adds lines must count
// them. Ordinary lines start at 80 and take 24 pixels each, 32 for a heading.
bool write_page(const fs::path& dir, const page& p) {
    menus::canvas c(W, H);
    c.fill(0, 0, W - 1, H - 1, PAPER);
    c.fill(0, 0, W - 1, 56, BAND);
    menus::text(c, 24, 14, 3, p.title, 63);
    int y = 80;
    if (p.keys) {
        y = 66;
        for (const help_key_line& l : *p.keys) {
            if (l.key) {
                menus::text(c, 30, y, 1, l.key, KEY);
                menus::text(c, 150, y, 1, l.text, INK);
            } else {
                // A heading gets 4 pixels above and 10 below besides the common 12. Its letters
                // are 18 high at scale 2, so the rule at y + 19 runs just under them and the next
                // row starts 3 pixels below the rule.
                y += 4;
                // The + 1 steps over the '#' that marks a heading.
                menus::text(c, 30, y, 2, l.text + 1, HEAD);
                c.fill(30, y + 19, W - 30, y + 19, RULE);
                y += 10;
            }
            y += 12;
        }
    }
    for (const line& l : p.lines) {
        if (l.key) {
            // Key names are twice the size of their explanations, which sit 4 pixels lower so that
            // both share a middle: (18 - 9) / 2 is 4. The key column is 200 pixels wide, room for
            // 16 letters at 12 pixels each; the longest name now, "JOYSTICK TEST", has 13.
            menus::text(c, 30, y, 2, l.key, KEY);
            menus::text(c, 230, y + 4, 1, l.text, INK);
        } else if (l.text[0] == '#') {
            menus::text(c, 30, y + 4, 2, l.text + 1, HEAD);
            c.fill(30, y + 24, W - 30, y + 24, RULE);
            y += 8;
        } else {
            menus::text(c, 30, y + 4, 1, l.text, INK);
        }
        y += 24;
    }
    // Shares its line with the page number at x 500. From x 30 that leaves 470 pixels, or 78 small
    // letters at 6 pixels each.
    if (p.more) menus::text(c, 30, H - 24, 1, p.more, KEY);
    char foot[32];
    snprintf(foot, sizeof foot, "Page %d", p.number);
    menus::text(c, W - 100, H - 24, 1, foot, INK);
    uint8_t pal[768];
    page_palette(pal);
    char name[40];
    // The number is padded to four digits: page 101 becomes page0101.lbm, and 4395 fills the width
    // by itself.
    snprintf(name, sizeof name, "manual/page%04d.lbm", p.number);
    return mkdata_write(dir, name, picture_encode(c.px.data(), W, H, W, pal, true));
}

// The contents page's lines stand where the help screen's contents lines are.
bool write_contents(const fs::path& dir) {
    menus::canvas c(W, H);
    c.fill(0, 0, W - 1, H - 1, PAPER);
    c.fill(0, 0, W - 1, 56, BAND);
    menus::text(c, 24, 14, 3, "CONTENTS", 63);
    const char* chapters[] = {"The Main screen", "Quick Start", "Flying",
                              "Preferences",     "Recognition", "Using the help"};
    // The page number is worked out from the position, so the chapters must stand in the order of
    // their pages: "Preferences" at index 3 gives 106, the number its entry in mkdata_help has.
    for (int i = 0; i < 6; i++) {
        int y = 100 + 22 * i;
        char n[8];
        snprintf(n, sizeof n, "%d", 103 + i);
        menus::text(c, 82, y + 2, 2, chapters[i], KEY);
        menus::text(c, 300, y + 6, 1, n, INK);
    }
    menus::text(c, 82, 400, 1, "Click a chapter to read it. The buttons on the right turn the",
                INK);
    menus::text(c, 82, 414, 1, "pages one by one or a chapter at a time.", INK);
    uint8_t pal[768];
    page_palette(pal);
    // The name is written out because the contents page is not in mkdata_help's list and does not
    // pass through write_page. The INDEX page also refers to it as page 102.
    return mkdata_write(dir, "manual/page0102.lbm",
                        picture_encode(c.px.data(), W, H, W, pal, true));
}

// Draws the stripe with its buttons raised and writes each button's pressed look to a file of its
// own. It uses the menus' palette through menus::write, not the manual's page colours.
bool stripe(const fs::path& dir) {
    menus::canvas c(200, 600);
    // y * 6 / 600 runs from 0 to 5, which gives six bands of colours 225..230, inside the
    // LOW_STEEL ramp.
    for (int y = 0; y < 600; y++)
        c.fill(0, y, 199, y, static_cast<uint8_t>(menus::LOW_STEEL + 1 + y * 6 / 600));
    menus::text(c, 38, 30, 4, "HELP", menus::TEXT);
    menus::text(c, 20, 90, 1, "Shift+F1 opens this", menus::LIGHT);
    menus::text(c, 20, 104, 1, "manual from any screen.", menus::LIGHT);
    struct b {
        int x, y, w, h;
        const char* label;
        const char* file;
    };
    const b buttons[] = {
        {35, 422, 132, 16, "CONTENTS", "icontent"}, {31, 382, 31, 31, "<", "backpage"},
        {68, 382, 31, 31, ">", "forpage"},          {104, 382, 31, 31, "<<", "backchap"},
        {142, 382, 31, 31, ">>", "forchap"},        {35, 442, 132, 16, "INDEX", "iindex"},
        {35, 462, 132, 16, "KEYS", "icontrol"}};
    bool ok = true;
    menus::text(c, 30, 366, 1, "page     chapter", menus::LIGHT);
    for (const b& k : buttons) {
        // Corners are inclusive, hence the - 1: CONTENTS at x 35 with width 132 ends at 166. The
        // pressed picture below has the same width and height, so it covers the raised button
        // exactly.
        menus::draw_button(c, k.x, k.y, k.x + k.w - 1, k.y + k.h - 1, k.label, false, true);
        menus::canvas d(k.w, k.h);
        menus::draw_button(d, 0, 0, k.w - 1, k.h - 1, k.label, true, true);
        // Once a write has failed, ok && skips the remaining writes, while the drawing on the
        // stripe goes on.
        ok = ok && menus::write(dir, std::string("menuscrn/") + k.file + ".bbm", d);
    }
    menus::text(c, 150, 584, 1, "EXIT", menus::LIGHT);
    return ok && menus::write(dir, "menuscrn/istripe.lbm", c);
}

}  // namespace

// Page numbers double as file names and are also spelled out in texts: the INDEX entries, the line
// that leads on to page 109 and the numbers in write_contents. Renumbering a page means changing
// those as well.
bool mkdata_help(const fs::path& dir) {
    const std::vector<page> pages = {
        {101, "KEYS", {}, &mkdata_help_keys(), "More keys: views, radar, autoland on page 109"},
        {109, "MORE KEYS", {}, &mkdata_help_more_keys()},
        {103,
         "THE MAIN SCREEN",
         {{nullptr, "#Where every flight begins"},
          {"QUICK START", "fly at once: no briefing"},
          {"COMBAT", "single missions, campaign, linked play"},
          {"TRAINING", "practice over the Nevada range"},
          {nullptr, "#Along the bottom of each screen"},
          {"HELP", "this manual"},
          {"PREFS", "skill, sound, controls, detail"},
          {"LOG", "the pilot log"},
          {"RECOG", "learn the shapes of the war"},
          {"BACK", "the screen you came from"},
          {"QUIT", "leave the program"}}},
        {104,
         "QUICK START",
         {{nullptr, "#Choose a war zone and fly"},
          {"ISRAEL", "a quick flight over Israel"},
          {"KOREA", "a quick flight over Korea"},
          {"CYPRUS", "a quick flight over Cyprus"},
          {"AIR / GROUND", "which top ten the flight scores in"},
          {"INVINCIBLE", "no damage, and no score"},
          {nullptr, "#The top ten"},
          {nullptr, "A score good enough for the table opens its line:"},
          {nullptr, "type your name and press Enter. Backspace takes"},
          {nullptr, "the last letter off, Esc empties the name."}}},
        {105,
         "FLYING",
         {{nullptr, "#The aircraft"},
          {"Arrows", "push to dive, pull to climb, roll"},
          {"= and -", "more or less power"},
          {"Z and X", "rudder"},
          {nullptr, "#Ending a flight"},
          {"Ctrl+Q", "or Alt+X: the prompt END THE FLIGHT?"},
          {"Y", "ends the flight: back to the screen you left"},
          {"N", "flies on"}}},
        {106,
         "PREFERENCES",
         {{nullptr, "#The Preferences screen"},
          {"ENEMY SKILL", "1 to 10 with the + and - buttons"},
          {"SOUND EFFECTS", "off or on"},
          {"STICK", "keyboard, joystick or a named stick"},
          {"THROTTLE", "keyboard or a throttle lever"},
          {"RUDDER", "keyboard or pedals"},
          {"JOYSTICK TEST", "the marks follow the stick"},
          {nullptr, "#Visual detail"},
          {nullptr, "Range, terrain, shadows, textures, clouds and"},
          {nullptr, "smoke: each choice shows in the view at once."}}},
        {107,
         "RECOGNITION",
         {{nullptr, "#Know what you see"},
          {"AIRCRAFT", "the aircraft of the war"},
          {"VEHICLES", "tanks, trucks and guns"},
          {"SHIPS", "the ships at sea"},
          {"PREV / NEXT", "step through the list"},
          {nullptr, "The model turns slowly so that it can be seen"},
          {nullptr, "from every side."}}},
        {108,
         "USING THE HELP",
         {{nullptr, "#The buttons on the right"},
          {"<  >", "the page before and after"},
          {"<<  >>", "the chapter before and after"},
          {"CONTENTS", "the list of chapters"},
          {"INDEX", "the index page"},
          {"KEYS", "the keys at a glance"},
          {"EXIT", "back to the screen you left"}}},
        {4395,
         "INDEX",
         {{"Contents", "page 102"},
          {"Flying", "page 105"},
          {"Help", "page 108"},
          {"Keys", "pages 101 and 109"},
          {"Main screen", "page 103"},
          {"Preferences", "page 106"},
          {"Quick start", "page 104"},
          {"Recognition", "page 107"}}},
    };
    // The first failure stops further writing and makes the result false; files written before it
    // stay on disk.
    bool ok = write_contents(dir) && stripe(dir);
    for (const page& p : pages) ok = ok && write_page(dir, p);
    return ok;
}
