// The spoken briefings under "speech\": each demo mission's title and opening sentence and each
// campaign text, 8-bit mono at 22000 samples a second, named as the briefing looks them up.
// espeak-ng speaks them when the machine has it; otherwise a voice-like buzz stands in.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/speech.h"

namespace {

constexpr int RATE = 22000;

struct speech_file {
    std::string name;  // without "speech/" and ".raw"
    std::string text;
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A section of a mission text: the lines after its word up to the next line starting ":".
std::string section(const std::string& file, const std::string& word) {
    size_t at = file.find(word + "\n");
    if (at == std::string::npos) return {};
    at += word.size() + 1;
    size_t end = file.find("\n:", at);
    std::string s = file.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

std::string first_sentence(const std::string& s) {
    size_t dot = s.find(". ");
    return dot == std::string::npos ? s : s.substr(0, dot + 1);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every file the briefing can ask for, from the mission texts mkdata wrote.
std::vector<speech_file> speech_files(const fs::path& dir) {
    std::map<std::string, std::string> texts;  // file stem -> contents, in name order
    for (const auto& e : fs::directory_iterator(dir / "missdata"))
        if (e.path().extension() == ".txt") texts[e.path().stem().string()] = read(e.path());
    std::vector<speech_file> out;
    std::map<std::string, int> position;  // list lines of single and training missions
    for (const auto& [stem, file] : texts) {
        std::string said = section(file, ":Title");
        std::string about = first_sentence(section(file, ":Description"));
        if (stem.size() == 8 && (stem[5] == 'S' || stem[5] == 'C')) {
            // Single missions by their line in the list, campaign missions by their number.
            std::string zone = stem.substr(0, 5);
            int n = stem[5] == 'S' ? ++position[zone] : std::atoi(stem.c_str() + 6);
            char name[32];
            std::snprintf(name, sizeof name, "%s%c%02d", lower(zone).c_str(),
                          stem[5] == 'S' ? 's' : 'c', n);
            out.push_back({name, said + ". " + about});
        } else if (stem.rfind("USAT", 0) == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "usat%02d", ++position["USAT"]);
            out.push_back({name, said + ". " + about});
        } else if (stem.size() == 8 && stem[5] == 'L') {
            std::string zone = lower(stem.substr(0, 5));
            int level = std::atoi(stem.c_str() + 6);
            if (level == 0) {
                out.push_back({zone + "l00", section(file, ":Description")});
                out.push_back({zone + "e11", section(file, ":Success")});
                // A lost campaign speaks with the level at 0.
                out.push_back({zone + "d01", section(file, ":Failure")});
                continue;
            }
            char name[32];
            std::snprintf(name, sizeof name, "%sl%02d", zone.c_str(), level);
            out.push_back({name, section(file, ":Situation")});
            // After a failed mission the level has dropped by one; the name adds it back.
            std::snprintf(name, sizeof name, "%sd%02d", zone.c_str(), level);
            if (level > 1) out.push_back({name, section(file, ":Failure")});
        }
    }
    return out;
}

// Without a synthesiser: syllables of a buzz through two vowel formants, as long as the text.
std::vector<double> buzz(const std::string& text, uint32_t seed) {
    size_t n = static_cast<size_t>(RATE * (0.3 + 0.065 * static_cast<double>(text.size())));
    std::vector<double> w(n, 0.0);
    double ph = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    for (size_t i = 0; i < n; i++) {
        size_t syllable = i / (RATE / 6);
        seed = seed * 1103515245u + 12345u;
        double t = static_cast<double>(i % (RATE / 6)) / (RATE / 6);
        double f1 = 400 + 300 * ((syllable * 7) % 5) / 4.0, f2 = 1200 + 900 * ((syllable * 3) % 4) / 3.0;
        ph += (120 + 20 * std::sin(static_cast<double>(i) / RATE * 3)) / RATE;
        double src = 1.0 - 2.0 * (ph - std::floor(ph));
        auto step = [](double x, double f, double& a, double& b) {
            double r = 0.97, c = 2 * r * std::cos(2 * 3.14159265358979 * f / RATE);
            double y = x + c * a - r * r * b;
            b = a;
            a = y;
            return y * 0.02;
        };
        double v = step(src, f1, y1, y2) + step(src, f2, z1, z2);
        bool gap = text.size() && text[std::min(text.size() - 1, syllable * text.size() / (n / (RATE / 6) + 1))] == ' ';
        w[i] = gap ? 0 : v * std::sin(3.14159265358979 * t);
    }
    return w;
}

bool write_raw(const fs::path& p, const std::vector<double>& w) {
    std::vector<uint8_t> b(w.size());
    double peak = 0;
    for (double v : w) peak = std::max(peak, std::fabs(v));
    double gain = peak > 0 ? 0.8 / peak : 0;
    for (size_t i = 0; i < w.size(); i++)
        b[i] = static_cast<uint8_t>(std::lround(128 + 127 * std::clamp(w[i] * gain, -1.0, 1.0)));
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool mkdata_briefing_speech(const fs::path& dir) {
    std::vector<speech_file> files = speech_files(dir);
    std::error_code ec;
    fs::create_directories(dir / "speech", ec);
    fs::path scratch = dir / "speech" / "say.tmp";
    bool espeak = std::system("command -v espeak-ng >/dev/null 2>&1") == 0;
    if (espeak) {
        fs::create_directories(scratch, ec);
        std::ofstream sh(scratch / "say.sh");
        sh << "cd '" << scratch.string() << "' || exit 1\n";
        for (size_t i = 0; i < files.size(); i++) {
            std::ofstream(scratch / (files[i].name + ".txt")) << files[i].text;
            sh << "espeak-ng -v en-us -s 165 -f " << files[i].name << ".txt -w " << files[i].name
               << ".wav &\n";
            if ((i + 1) % 16 == 0) sh << "wait\n";
        }
        sh << "wait\n";
        sh.close();
        std::string command = "sh '" + (scratch / "say.sh").string() + "' >/dev/null 2>&1";
        espeak = std::system(command.c_str()) == 0;
    }
    bool ok = true;
    for (size_t i = 0; i < files.size(); i++) {
        std::vector<double> w;
        if (espeak) w = wav_samples(scratch / (files[i].name + ".wav"), RATE);
        if (w.empty()) w = buzz(files[i].text, static_cast<uint32_t>(i) * 77u + 5u);
        ok = ok && write_raw(dir / "speech" / (files[i].name + ".raw"), w);
    }
    fs::remove_all(scratch, ec);
    return ok;
}
