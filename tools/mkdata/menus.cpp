// The front-end pictures: every screen's 640 x 480 background with its title and its buttons
// drawn raised at their places, each button's pressed look at its size, the font sheet, the
// joystick test pictures and the score digits. All share one palette; the screens that show a
// 3D view beside them draw only with colours 224..245, which the 3D palette leaves alone.
#include "tools/mkdata/menus.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "library/graphics/font.h"
#include "library/graphics/picture.h"
#include "tools/mkdata/mkdata.h"

namespace {

using menus::canvas;

// Both corners belong to the button, so its width is x2 - x1 + 1: 0..111 is 112 pixels. The
// strings are borrowed and must live until write_pair returns.
struct button {
    int x1, y1, x2, y2;
    const char* label;
    const char* file;  // pressed look under menuscrn, null when the button has none of its own
};

// The tables fill this record by position, so a member added or moved shifts their values. The
// last two members have defaults and can be left out of an entry.
struct screen_def {
    const char* file;
    const char* title;
    const char* subtitle;
    bool low;  // 3D screens: colours 224..245 only
    std::vector<button> buttons;
    const char* bar_prefix;  // null: no bottom bar
    // An entry left null takes its text from BAR_LABELS, and one left null in bar_files takes its
    // name from BAR_FILES, each place by itself. An empty {} in a table therefore gives the
    // standard bar.
    const char* bar[6];      // labels of the six places
    const char* bar_files[6];
    std::vector<menus::label> labels = {};
    std::vector<menus::box> frames = {};
};

const char* const BAR_LABELS[6] = {"HELP", "PREFS", "LOG", "RECOG", "BACK", "QUIT"};
const char* const BAR_FILES[6] = {"help", "prefs", "logs", "recog", "back", "quit"};
// Neighbours overlap by 4 to 11 pixels, as with 106..111 between the first two. Drawn from left to
// right, each button covers the right edge of the one before. visual_prefs keeps its own copy of
// these places, which has to match.
const int BAR_X[6][2] = {{0, 111}, {106, 217}, {212, 323}, {320, 431}, {425, 536}, {526, 637}};

// Paints one background in layers, later ones covering earlier ones: scenery, title, frames,
// labels, bar, buttons. On the way it writes the pressed look of each button that names a file,
// and the finished background last.
bool write_pair(const fs::path& dir, const screen_def& s) {
    canvas bg(640, 480);
    menus::background(bg, s.low);
    menus::title(bg, s.title, s.subtitle, s.low);
    for (const menus::box& f : s.frames) menus::frame(bg, f, s.low);
    for (const menus::label& l : s.labels)
        menus::text(bg, l.x, l.y, l.scale, l.text, s.low ? menus::LOW_TEXT : menus::TEXT);
    bool ok = true;
    // A copy, so that the bar's buttons can be added while the screen's own record stays const.
    std::vector<button> all = s.buttons;
    if (s.bar_prefix)
        for (int i = 0; i < 6; i++) {
            // The buttons keep bare pointers to these names, so the buffers must outlast the loop
            // pass that fills them. The next call writes over them, by which time the list that
            // points at them is gone.
            static char names[6][40];
            // For the prefix "qs_" the first place becomes "qs_help", written below as
            // menuscrn/qs_help.bbm.
            snprintf(names[i], sizeof names[i], "%s%s", s.bar_prefix,
                     s.bar_files[i] ? s.bar_files[i] : BAR_FILES[i]);
            all.push_back({BAR_X[i][0], 445, BAR_X[i][1], 476, s.bar[i] ? s.bar[i] : BAR_LABELS[i],
                           names[i]});
        }
    // Has to come before the buttons: the strip fills the full width from y 440 down and would
    // paint over those at 445..476.
    if (s.bar_prefix) menus::bar_strip(bg, s.low);
    for (const button& b : all) {
        menus::draw_button(bg, b.x1, b.y1, b.x2, b.y2, b.label, false, s.low);
        // Without a file name the button is still drawn raised on the background, but no pressed
        // picture is written.
        if (!b.file) continue;
        // The pressed picture has exactly the button's size, so it can lie over the raised one:
        // 400..639 by 37..108 gives 240 x 72.
        canvas down(b.x2 - b.x1 + 1, b.y2 - b.y1 + 1);
        menus::draw_button(down, 0, 0, down.w - 1, down.h - 1, b.label, true, s.low);
        ok = ok && menus::write(dir, std::string("menuscrn/") + b.file + ".bbm", down);
    }
    return ok && menus::write(dir, std::string("menuscrn/") + s.file, bg);
}

// Three buttons of equal height, 72 pixels, that run from x1 to the right edge of the screen. Each
// label is followed by the file of its pressed look.
std::vector<button> three(int x1, const char* a, const char* fa, const char* b, const char* fb,
                          const char* c, const char* fc) {
    return {{x1, 36, 639, 107, a, fa}, {x1, 132, 639, 203, b, fb}, {x1, 229, 639, 300, c, fc}};
}

// The Missions Select and Situation screens of one war zone, and the training variant.
bool mission_screens(const fs::path& dir, const char* select_file, const char* situation_file,
                     const char* prefix, const char* zone) {
    std::string commi = std::string(prefix) + "commi";
    // screen_def stores a bare pointer, so the name needs a home that lasts through write_pair.
    // That pointer is good for this call alone: a later push_back may move the strings to new
    // memory.
    static std::vector<std::string> keep;
    keep.push_back(commi);
    // The three empty braces are the bar's labels, its file names and the text labels, so this
    // screen gets the standard bar under its prefix and no extra text. The last entry is the
    // frame.
    screen_def ms{select_file,
                  "MISSIONS",
                  zone,
                  false,
                  {{528, 395, 639, 426, "LOAD", keep.back().c_str()}},
                  prefix,
                  {},
                  {},
                  {},
                  {{330, 70, 625, 370}}};
    bool ok = write_pair(dir, ms);
    // Training passes null here and gets no situation screen.
    if (situation_file) {
        // LOAD stands at the same corners as on the missions screen but names no file, since its
        // pressed look was written there as prefix + "commi". The bar's pictures share prefix and
        // size, so this second pass writes the same files again with the same content.
        screen_def sit{
            situation_file, "SITUATION", zone, false, {{528, 395, 639, 426, "LOAD", nullptr}},
            prefix,         {},          {},   {},    {{330, 70, 627, 372}}};
        ok = ok && write_pair(dir, sit);
    }
    return ok;
}

}  // namespace

// Writes the screens of the table first, then the mission screens, then the pictures that need
// drawing code of their own. Each step is guarded by ok, so the first failure skips the rest and
// the result is false.
bool mkdata_menus(const fs::path& dir) {
    bool ok = true;
    // The fourth member picks the colours: true for the recognition and preferences screens, which
    // must keep to 224..245. A null prefix means no bar; a screen with a bar of its own, such as
    // the main menu, lists six labels and six file names in matching order.
    std::vector<screen_def> screens = {
        {"exit_off.lbm",
         "QUIT",
         "Leave the flight simulator?",
         false,
         {{525, 445, 636, 476, "QUIT", "ex_quit"}, {420, 445, 531, 476, "STAY", "ex_back"}},
         nullptr,
         {},
         {}},
        {"main_off.lbm",
         "MAIN MENU",
         "Choose how to fly",
         false,
         {{400, 37, 639, 108, "QUICK START", "mn_qstrt"},
          {400, 180, 639, 251, "COMBAT", "mn_comba"},
          {400, 323, 639, 394, "TRAINING", "mn_train"}},
         "mn_",
         {"HELP", "PREFS", "LOG", "RECOG", "MANUAL", "QUIT"},
         {"help", "prefs", "log", "recog", "anim", "quit"}},
        {"qs_off.lbm",
         "QUICK START",
         "Top ten pilots",
         false,
         {{400, 36, 639, 107, "ISRAEL", "qs_wz1"},
          {400, 132, 639, 203, "KOREA", "qs_wz2"},
          {400, 229, 639, 300, "CYPRUS", "qs_wz3"},
          {425, 330, 536, 361, "INVINCIBLE", "qs_invin"},
          {365, 370, 476, 401, "AIR", "qs_airco"},
          {480, 370, 591, 401, "GROUND", "qs_groun"}},
         "qs_",
         {},
         {}},
        {"tv_demo.lbm",
         "SCORES",
         "",
         false,
         {{526, 445, 637, 476, "QUIT", nullptr}},
         nullptr,
         {},
         {}},
        {"topten.lbm", "TOP TEN", "", false, {}, nullptr, {}, {}},
        {"wz_off.lbm",
         "WAR ZONE",
         "Choose the theatre",
         false,
         three(400, "ISRAEL", "wz_israe", "KOREA", "wz_korea", "CYPRUS", "wz_cypru"),
         "wz_",
         {},
         {}},
        {"comb_off.lbm",
         "COMBAT",
         "Missions and linked play",
         false,
         {{390, 36, 639, 107, "SINGLE MISSIONS", "cb_singl"},
          {390, 132, 639, 203, "CAMPAIGN", "cb_campa"},
          {390, 229, 639, 300, "NETWORK", "cb_netwo"},
          {390, 324, 639, 395, "TWO PLAYER", "cb_twopl"}},
         "cb_",
         {},
         {}},
        {"rec_off.lbm",
         "RECOGNITION",
         "",
         true,
         {{400, 36, 639, 107, "AIRCRAFT", "vr_aircr"},
          {400, 132, 639, 203, "VEHICLES", "vr_vehic"},
          {400, 229, 639, 300, "SHIPS", "vr_ships"},
          {420, 320, 536, 390, "PREVIOUS", "vr_prev"},
          {537, 320, 639, 391, "NEXT", "vr_next"}},
         "vr_",
         {"HELP", "PREFS", "LOG", "MAIN", "BACK", "QUIT"},
         {"help", "prefs", "logs", "main", "back", "quit"}},
        {"pref_off.lbm",
         "PREFERENCES",
         "",
         true,
         {{260, 173, 283, 193, "-", "pr_enemm"},
          {285, 173, 308, 193, "+", "pr_enemp"},
          {470, 126, 497, 143, "OFF", "pr_gsndo"},
          {514, 126, 570, 143, "ON", "pr_gsndm"},
          {586, 126, 616, 143, "?", "pr_gsndf"},
          {603, 173, 627, 193, "+", "pr_joyp"},
          {578, 173, 602, 193, "-", "pr_joym"},
          {603, 207, 627, 227, "+", "pr_throp"},
          {578, 207, 602, 227, "-", "pr_throm"},
          {603, 240, 627, 260, "+", "pr_ruddp"},
          {578, 240, 602, 260, "-", "pr_ruddm"},
          {1, 354, 316, 383, "VISUAL DETAIL", "pr_vpref"},
          {1, 388, 316, 417, "SOUND", "pr_spref"}},
         "pr_",
         {"HELP", "MAIN", "LOG", "RECOG", "BACK", "QUIT"},
         {"help", "main", "logs", "recog", "back", "quit"},
         {{20, 178, 1, "ENEMY SKILL"},
          {330, 129, 1, "SOUND EFFECTS"},
          {330, 178, 1, "STICK"},
          {330, 212, 1, "THROTTLE"},
          {330, 245, 1, "RUDDER"},
          {440, 306, 1, "JOYSTICK TEST"},
          {20, 100, 2, "Skill, sound"},
          {20, 122, 2, "and controls"}},
         {{325, 280, 630, 432},
          {440, 322, 512, 386},
          {538, 318, 612, 396},
          {336, 286, 354, 342},
          {336, 390, 412, 402}}},
        {"snd_off.lbm",
         "SOUND",
         "Sound card settings",
         false,
         {{604, 100, 637, 120, "+", nullptr},
          {577, 100, 603, 120, "-", nullptr},
          {604, 134, 637, 154, "+", nullptr},
          {577, 134, 603, 154, "-", nullptr},
          {604, 168, 637, 188, "+", nullptr},
          {577, 168, 603, 188, "-", nullptr},
          {604, 229, 637, 249, "+", nullptr},
          {577, 229, 603, 249, "-", nullptr},
          {604, 262, 637, 282, "+", nullptr},
          {577, 262, 603, 282, "-", nullptr}},
         "sp_",
         {"HELP", "MAIN", "LOG", "RECOG", "BACK", "QUIT"},
         {"help", "main", "logs", "recog", "back", "quit"},
         {{300, 104, 1, "CARD"},
          {300, 138, 1, "ADDRESS"},
          {300, 172, 1, "INTERRUPT"},
          {300, 233, 1, "DMA"},
          {300, 266, 1, "VOLUME"}}},
        {"logs_off.lbm",
         "PILOT LOG",
         "",
         false,
         {{276, 113, 307, 137, "UP", "lg_pscru"},
          {276, 138, 307, 162, "DN", "lg_pscrd"},
          {320, 102, 639, 133, "CREATE PILOT", "lg_creap"},
          {320, 134, 639, 165, "DELETE PILOT", "lg_delep"},
          {320, 164, 639, 195, "RENAME PILOT", "lg_renap"}},
         "lg_",
         {"HELP", "PREFS", "MAIN", "RECOG", "BACK", "QUIT"},
         {"help", "prefs", "main", "recog", "back", "quit"},
         {{20, 70, 1, "PILOTS"}, {60, 248, 1, "CALL SIGN"}, {335, 205, 1, "CAREER"}},
         {{14, 86, 272, 204}, {54, 264, 264, 432}, {328, 216, 624, 436}}},
        {"prm_lt.lbm", "PROMOTION", "", false, {}, nullptr, {}, {}},
        {"bstar.lbm", "BRONZE STAR", "", false, {}, nullptr, {}, {}},
        {"fcross.lbm", "FLYING CROSS", "", false, {}, nullptr, {}, {}},
        {"honor.lbm", "MEDAL OF HONOR", "", false, {}, nullptr, {}, {}},
    };
    for (const screen_def& s : screens) ok = ok && write_pair(dir, s);
    ok = ok && mission_screens(dir, "m_is_off.lbm", "c_isr_of.lbm", "mi_", "Israel");
    ok = ok && mission_screens(dir, "m_ko_off.lbm", "c_kor_of.lbm", "mk_", "Korea");
    ok = ok && mission_screens(dir, "m_cy_off.lbm", "c_cyp_of.lbm", "mc_", "Cyprus");
    // The null pointer leaves out the situation screen; the rest is the same as for a war zone.
    ok = ok && mission_screens(dir, "training.lbm", nullptr, "tr_", "Training");
    // This screen is not in the table because its buttons come in labelled rows; it draws its own
    // bar and names the pressed looks "vp_".
    ok = ok && menus::visual_prefs(dir);
    // The sound screen's ten + and - buttons have no file in the table. They come in just two
    // sizes, so one pressed picture for each sign does for the five rows.
    ok = ok && menus::sound_buttons(dir);
    ok = ok && menus::training_toggles(dir);
    ok = ok && menus::font_sheet(dir);
    ok = ok && menus::joystick_pictures(dir);
    ok = ok && menus::score_digits(dir);
    return ok;
}
