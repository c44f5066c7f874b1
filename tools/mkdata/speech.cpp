// What the game's voices say, and espeak-ng to say it when the machine has it.
#include "tools/mkdata/speech.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Row 51 + i speaks entry i, so inserting or reordering a line moves every later one to another
// row. speech_render puts each text between double quotes in a shell script: an apostrophe, as in
// "twelve o'clock", is harmless there, but a double quote, dollar sign, backquote or backslash
// would be taken by the shell.
const char* const CHATTER[80] = {
    "Two, tighten it up.",
    "Bandits, north, angels twenty.",
    "Copy that.",
    "Lead, two. Visual.",
    "Check your six.",
    "Roger, pushing.",
    "Fence in.",
    "Magic, request picture.",
    "All flights, Magic. Picture clean. Proceed to your waypoints.",
    "Contact, twelve o'clock, low.",
    "Good kill.",
    "Splash one.",
    "Flight, go tactical.",
    "Two, say fuel state.",
    "Two is good, five point two.",
    "Good kill, good kill.",
    "Magic copies.",
    "Heads up, flak at the target.",
    "Wilco.",
    "Three, tally two.",
    "Four, blind.",
    "Roger, coming around.",
    "Say again, you are broken.",
    "Splash two.",
    "Tower, request vectors home.",
    "Check switches hot.",
    "Bogey dope.",
    "Bandit, bandit, bearing zero niner zero.",
    "Two, engaged.",
    "Three, defending.",
    "Lead, I have a radar contact.",
    "Feet wet.",
    "Feet dry.",
    "Magic, strike flight checking in.",
    "Music on.",
    "Target area in sight.",
    "Two, push it up.",
    "Roger, heading two seven zero.",
    "Climbing to angels twenty five.",
    "Descending to angels five.",
    "Two, in trail.",
    "Bandits, merged.",
    "Fox two.",
    "Fox one.",
    "Guns, guns.",
    "Two, bingo.",
    "Roger, joker fuel.",
    "Scratch one.",
    "Lead, say position.",
    "Two, going around.",
    "Magic, say bogey dope.",
    "Bandit, hot, closing fast.",
    "Two, break right.",
    "Three, break left.",
    "Missile in the air.",
    "Chaff, flare.",
    "Spike, spike, six o'clock.",
    "Mud spike.",
    "SAM launch, SAM launch.",
    "Two, off target.",
    "Bombs away.",
    "Rifle.",
    "Magnum.",
    "Lead, winchester.",
    "Roger that, R T B.",
    "Roger, holding.",
    "Two, rejoin.",
    "Nice shooting.",
    "Check the north.",
    "Two, fence out.",
    "Negative contact.",
    "Tally ho.",
    "No joy.",
    "Picture, single group, bullseye zero six zero, forty.",
    "Magic, thirty miles to the merge.",
    "Clear the area.",
    "Engaging.",
    "Two, watch your altitude.",
    "Lead copies.",
    "That is a kill.",
};

// Index 0 is one o'clock, so hour h sits at row 130 + h: three o'clock is row 133.
const char* const CLOCK[12] = {"One o'clock",  "Two o'clock", "Three o'clock",  "Four o'clock",
                               "Five o'clock", "Six o'clock", "Seven o'clock",  "Eight o'clock",
                               "Nine o'clock", "Ten o'clock", "Eleven o'clock", "Twelve o'clock"};

// The last entry is spoken at two rows, 158 and 159, in different voices.
const char* const WINGMAN[16] = {
    "Missile!",
    "Bandit",
    "high.",
    "low.",
    "Roger, engaging.",
    "Two, copy.",
    "Cover me.",
    "I'm hit!",
    "Rejoining.",
    "Bingo fuel, returning to base.",
    "Winchester.",
    "Target in sight.",
    "Designate!",
    "Illuminated.",
    "Breaking left.",
    "Mission accomplished. Return to base.",
};

const char* const REPLIES[5] = {"Affirmative.", "Negative.", "Wilco.", "Say again?",
                                "Standing by."};

// The radio call signs of the pilots.
const char* const CALLSIGNS[20] = {"Ace",     "Bullet",   "Cougar",  "Dagger", "Elvis",
                                   "Ghost",   "Iceman",   "Joker",   "Killer", "Lazer",
                                   "Mad Dog", "Maverick", "New One", "Rebel",  "Seal",
                                   "Shooter", "T-bone",   "Trigger", "Viper",  "Wizard"};

// The two-player calls of a leader and his wingman, played with their text on the comms panel.
const char* const TEAM[10] = {"Break left.",        "Break right.",       "Break off.",
                              "Regroup.",           "Take defences.",     "Take ground targets.",
                              "Take air targets.",  "Low on weapons.",    "Going round again.",
                              "I'm going home."};

// The cockpit's own voice warnings.
const char* const COCKPIT[6] = {"Pull up. Pull up.",     "Warning. Fuel low.",
                                "Warning. Engine fire.", "Altitude. Altitude.",
                                "Bingo. Bingo.",         "Warning. Missile."};

// The order matters because the table is split over two row ranges: the first two entries serve
// rows 49 and 50, the other six rows 201 to 206.
const char* const GROUND[8] = {"Tower to flight, you are cleared for take off, runway two seven.",
                               "Flight, contact departure. Good hunting.",
                               "Recon sent.",
                               "No recon.",
                               "Cease fire!",
                               "You hit an allied target!",
                               "Hold your fire!",
                               "Friendly fire! Friendly fire!"};

// The chatter and the team calls take these in turn by row number, so neighbouring rows sound like
// different speakers.
const char* const VOICES[6] = {"en-us+m1", "en-us+m3", "en-gb+m2",
                               "en-us+m5", "en-us+m7", "en-gb+m4"};

}  // namespace

// Maps a row to its text by fixed, inclusive ranges whose lengths must match the tables they
// index. The pointers lead to string literals, so the result can be kept and never needs freeing.
// Rows outside the ranges give a null text, which speech_render skips.
speech_line speech_line_of(int row) {
    // The remainder is taken before any range is checked, so row must not be negative. Row 51
    // gives 51 % 6 = 3, "en-us+m5".
    const char* radio = VOICES[row % 6];
    if (row == 49 || row == 50) return {GROUND[row - 49], "en-us+m6", true};
    if (row >= 51 && row <= 130) return {CHATTER[row - 51], radio, true};
    if (row >= 131 && row <= 142) return {CLOCK[row - 131], "en-us+m3", true};
    if (row >= 143 && row <= 158) return {WINGMAN[row - 143], "en-us+m3", true};
    if (row == 159) return {WINGMAN[15], "en-us+m6", true};
    if (row >= 160 && row <= 164) return {REPLIES[row - 160], "en-us+m3", true};
    if (row >= 165 && row <= 184) return {CALLSIGNS[row - 165], "en-us+m3", true};
    if (row >= 185 && row <= 194) return {TEAM[row - 185], radio, true};
    // The one group marked as not coming over the radio.
    if (row >= 195 && row <= 200) return {COCKPIT[row - 195], "en-us+f3", false};
    // Subtracting 199 rather than 201 passes over the two entries used by rows 49 and 50: row 201
    // reads GROUND[2], "Recon sent."
    if (row >= 201 && row <= 206) return {GROUND[row - 199], "en-us+m6", true};
    return {nullptr, nullptr, false};
}

namespace {

// Reads a little-endian number of at most four bytes: 0x10 0x27 gives 0x2710, or 10000. No bounds
// are checked here, so the caller must make sure that at + bytes lies within b.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++)
        v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
}

}  // namespace

// A 16-bit PCM WAV file's first channel, resampled to rate; empty when it is not one.
std::vector<double> wav_samples(const fs::path& p, int rate) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as zero bytes, so it also ends here.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") return {};
    // Zero means that no format chunk has been read yet; a data chunk met before it is stepped
    // over.
    uint32_t channels = 0, source_rate = 0, bits = 0;
    // Walks the chunks, each a four-byte id and a four-byte size ahead of its content. The
    // condition guarantees a whole header, which also keeps the subtraction in the size clamp from
    // wrapping.
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        size_t size = le(b, at + 4, 4);
        at += 8;
        if (size > b.size() - at) size = b.size() - at;  // espeak leaves the sizes open on a pipe
        // The fields read below end at byte 16 of the chunk.
        if (id == "fmt " && size >= 16) {
            channels = le(b, at + 2, 2);
            source_rate = le(b, at + 4, 4);
            bits = le(b, at + 14, 2);
        } else if (id == "data" && channels > 0 && bits == 16 && source_rate > 0) {
            // A frame is one 16-bit sample for each channel, and the division drops an incomplete
            // last one: 1002 bytes of stereo make 250 frames.
            size_t frames = size / (2 * channels);
            std::vector<double> src(frames);
            // The stride of 2 * channels bytes lands on the first channel each time. The cast to
            // int16_t restores the sign, so 0x8000 becomes -1.0.
            for (size_t i = 0; i < frames; i++)
                src[i] = static_cast<int16_t>(le(b, at + i * 2 * channels, 2)) / 32768.0;
            // Multiplying before dividing keeps the fraction: 22050 frames at 22050 Hz become
            // 11025 at a rate of 11025, with a step of 2.
            size_t n = frames * static_cast<size_t>(rate) / source_rate;
            std::vector<double> out(n);
            double step = static_cast<double>(source_rate) / rate;
            for (size_t i = 0; i < n; i++) {
                // Averaging over the step keeps what is above the new rate's band out.
                size_t a = static_cast<size_t>(static_cast<double>(i) * step);
                // The added 1 keeps the window from being empty when step is below 1, and the
                // minimum stops it at the last frame. With a step of 2, output 3 averages source
                // samples 6, 7 and 8.
                size_t z =
                    std::min(frames, static_cast<size_t>(static_cast<double>(i + 1) * step) + 1);
                double sum = 0;
                for (size_t k = a; k < z; k++) sum += src[k];
                out[i] = z > a ? sum / static_cast<double>(z - a) : 0;
            }
            return out;
        }
        // RIFF pads chunks to an even length, so a chunk of 5 bytes moves the position by 6.
        at += size + (size & 1);
    }
    // Also reached by a file with another sample width, since its data chunk is stepped over.
    return {};
}


// Writes one shell script with a synthesiser run for each voiced row, executes it, then loads the
// numbered WAV files. The result has count entries whatever happens, indexed by row.
std::vector<std::vector<double>> speech_render(const fs::path& scratch, int count, int rate) {
    std::vector<std::vector<double>> out(static_cast<size_t>(count));
    if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) return out;
    std::error_code ec;
    // With ec a failure does not throw; without the directory the script cannot run, and the rows
    // stay empty.
    fs::create_directories(scratch, ec);
    fs::path script = scratch / "say.sh";
    {
        std::ofstream sh(script);
        // The WAV names below are relative, so the script must stand in scratch before the first
        // run; if it cannot, its status of 1 keeps the results from being read.
        sh << "cd '" << scratch.string() << "' || exit 1\n";
        int running = 0;
        for (int row = 0; row < count; row++) {
            speech_line line = speech_line_of(row);
            if (!line.text) continue;
            // Several at a time: each run is mostly the synthesiser starting up.
            sh << "espeak-ng -v " << line.voice << " -s 170 -w " << row << ".wav \"" << line.text
               << "\" &\n";
            // Counts started runs, not rows, so at most 16 are in the background at once.
            if (++running % 16 == 0) sh << "wait\n";
        }
        // Collects the last, partial batch; otherwise the script could end while files were still
        // being written. A bare wait returns 0 even if a run failed, so one bad row costs only
        // itself: its missing file loads as empty.
        sh << "wait\n";
    }
    // The inner block has closed the stream by now, so the shell sees the complete script.
    std::string command = "sh '" + script.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
        for (int row = 0; row < count; row++)
            if (speech_line_of(row).text)
                out[static_cast<size_t>(row)] =
                    wav_samples(scratch / (std::to_string(row) + ".wav"), rate);
    // Deletes the whole directory, including anything that was there before the call, so scratch
    // must hold nothing the caller wants to keep.
    fs::remove_all(scratch, ec);
    return out;
}
