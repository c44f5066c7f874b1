// The game's sound samples and music tracks, made procedurally: headerless unsigned 8-bit PCM
// (0x80 is silence), mono samples at the table's rates, stereo music at 22000 Hz.
#include "game/sound/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/speech.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// A small deterministic generator, so the data set is the same on every build.
struct noise_gen {
    uint32_t s;
    double next() {  // -1..1
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / 8388608.0 - 1.0;
    }
};

using wave = std::vector<double>;  // -1..1

std::vector<uint8_t> to_pcm(const wave& w) {
    std::vector<uint8_t> out(w.size());
    for (size_t i = 0; i < w.size(); i++) {
        double v = std::clamp(w[i], -1.0, 1.0);
        out[i] = static_cast<uint8_t>(std::lround(128.0 + v * 127.0));
    }
    return out;
}

void normalise(wave& w, double peak) {
    double m = 1e-9;
    for (double v : w) m = std::max(m, std::fabs(v));
    for (double& v : w) v *= peak / m;
}

// Short fades at both ends so a one-shot starts and stops on silence.
void fade_ends(wave& w, int n) {
    n = std::min<int>(n, static_cast<int>(w.size()) / 2);
    for (int i = 0; i < n; i++) {
        double g = static_cast<double>(i) / n;
        w[static_cast<size_t>(i)] *= g;
        w[w.size() - 1 - static_cast<size_t>(i)] *= g;
    }
}

// One-pole low pass; run twice round a loop so that its end meets its start without a step.
void lowpass(wave& w, double cutoff, int rate, bool circular) {
    double a = 1.0 - std::exp(-2.0 * PI * cutoff / rate);
    double y = 0;
    int passes = circular ? 2 : 1;
    for (int p = 0; p < passes; p++)
        for (double& v : w) {
            y += a * (v - y);
            if (p == passes - 1) v = y;
        }
}

void highpass(wave& w, double cutoff, int rate) {
    wave low = w;
    lowpass(low, cutoff, rate, false);
    for (size_t i = 0; i < w.size(); i++) w[i] -= low[i];
}

// Two-pole resonator (a formant or a resonant body).
struct resonator {
    double b1 = 0, b2 = 0, y1 = 0, y2 = 0, gain = 1;
    void set(double freq, double bandwidth, int rate) {
        double r = std::exp(-PI * bandwidth / rate);
        b1 = 2 * r * std::cos(2 * PI * freq / rate);
        b2 = -r * r;
        gain = 1 - r;
    }
    double step(double x) {
        double y = gain * x + b1 * y1 + b2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

wave noise(size_t n, uint32_t seed) {
    noise_gen g{seed};
    wave w(n);
    for (double& v : w) v = g.next();
    return w;
}

size_t samples_of(double seconds, int rate) {
    return static_cast<size_t>(seconds * rate);
}

// Loops hold whole periods: the length is rounded to a multiple of period samples.
size_t loop_length(double seconds, int rate, int period) {
    size_t n = samples_of(seconds, rate);
    return std::max<size_t>(static_cast<size_t>(period),
                            n / static_cast<size_t>(period) * static_cast<size_t>(period));
}

// A jet: broadband roar with a turbine whine on top. The whine's period divides the loop.
wave jet_engine(int rate, double seconds, int whine_period, double whine_level, uint32_t seed) {
    size_t n = loop_length(seconds, rate, whine_period);
    wave roar = noise(n, seed);
    lowpass(roar, 900, rate, true);
    wave rumble = noise(n, seed + 1);
    lowpass(rumble, 120, rate, true);
    normalise(roar, 1.0);
    normalise(rumble, 1.0);
    wave w(n);
    for (size_t i = 0; i < n; i++) {
        double ph = 2 * PI * static_cast<double>(i) / whine_period;
        double whine = std::sin(ph) + 0.4 * std::sin(2 * ph) + 0.2 * std::sin(3 * ph);
        w[i] = 0.55 * roar[i] + 0.5 * rumble[i] + whine_level * whine;
    }
    normalise(w, 0.8);
    return w;
}

// A turbine spooling between two whine frequencies, with the roar following.
wave engine_spool(int rate, double seconds, double f0, double f1, bool up, uint32_t seed) {
    size_t n = samples_of(seconds, rate);
    wave roar = noise(n, seed);
    lowpass(roar, 700, rate, false);
    normalise(roar, 1.0);
    wave w(n);
    double ph = 0;
    for (size_t i = 0; i < n; i++) {
        double t = static_cast<double>(i) / n;
        double k = up ? t : 1 - t;
        double f = f0 + (f1 - f0) * k * k;
        ph += 2 * PI * f / rate;
        double env = up ? std::min(1.0, t * 3) : (1 - t);
        w[i] = env * (0.35 * std::sin(ph) + 0.15 * std::sin(2 * ph) + 0.6 * k * roar[i]);
    }
    normalise(w, 0.8);
    fade_ends(w, 200);
    return w;
}

// A blast: a low thump falling in pitch under a cloud of noise that darkens as it decays.
wave explosion(int rate, double seconds, double brightness, double thump, uint32_t seed) {
    size_t n = samples_of(seconds, rate);
    wave crack = noise(n, seed);
    wave body = crack;
    lowpass(body, 400 * brightness, rate, false);
    lowpass(crack, 2500 * brightness, rate, false);
    normalise(body, 1.0);
    normalise(crack, 1.0);
    wave w(n);
    double ph = 0;
    for (size_t i = 0; i < n; i++) {
        double t = static_cast<double>(i) / rate;
        double env = std::exp(-t * 4.0 / seconds) * std::min(1.0, t * 400);
        double f = 30 + 70 * std::exp(-t * 6);
        ph += 2 * PI * f / rate;
        double early = std::exp(-t * 25);
        w[i] = env *
               (0.7 * body[i] + 0.5 * early * crack[i] + thump * std::sin(ph) * std::exp(-t * 5));
    }
    normalise(w, 0.95);
    fade_ends(w, 64);
    return w;
}

// Rounds fired at a fixed rate: each a sharp noise crack over a short low knock. The loop
// holds whole firing periods.
wave gun_burst(int rate, double seconds, int period, double pitch, bool loop, uint32_t seed) {
    size_t n = loop ? loop_length(seconds, rate, period) : samples_of(seconds, rate);
    wave crack = noise(n, seed);
    highpass(crack, 600, rate);
    noise_gen jitter{seed + 7};
    // Each round dies before the next, so a fast gun rattles rather than roars.
    double decay = std::max(60.0, 88000.0 / period);
    wave w(n, 0.0);
    for (size_t start = 0; start < n; start += static_cast<size_t>(period)) {
        double level = 0.8 + 0.2 * jitter.next();
        for (int k = 0; k < period && start + static_cast<size_t>(k) < n; k++) {
            double t = static_cast<double>(k) / rate;
            double env = std::exp(-t * decay);
            w[start + static_cast<size_t>(k)] =
                level * env *
                (0.7 * crack[start + static_cast<size_t>(k)] + 0.6 * std::sin(2 * PI * pitch * t));
        }
    }
    normalise(w, 0.9);
    if (!loop) fade_ends(w, 32);
    return w;
}

// A rocket motor lighting: a rush of noise swelling in and settling into a roar.
wave launch(int rate, double seconds, double cutoff, uint32_t seed) {
    size_t n = samples_of(seconds, rate);
    wave w = noise(n, seed);
    lowpass(w, cutoff, rate, false);
    normalise(w, 1.0);
    wave hiss = noise(n, seed + 3);
    highpass(hiss, 3000, rate);
    for (size_t i = 0; i < n; i++) {
        double t = static_cast<double>(i) / n;
        double env = std::min(1.0, t * 12) * (1 - t) * (1 - t);
        double ignition = std::exp(-t * 40);
        w[i] = env * (w[i] + 0.5 * hiss[i]) + 0.8 * ignition * hiss[i];
    }
    normalise(w, 0.9);
    fade_ends(w, 100);
    return w;
}

// A beeping tone: pattern of (frequency, on samples, off samples) steps.
struct beep {
    double freq;
    double on, off;  // seconds
};

wave tones(int rate, const std::vector<beep>& pattern, int repeat, bool square) {
    wave w;
    for (int r = 0; r < repeat; r++)
        for (const beep& b : pattern) {
            size_t on = samples_of(b.on, rate), off = samples_of(b.off, rate);
            for (size_t i = 0; i < on; i++) {
                double ph = 2 * PI * b.freq * static_cast<double>(i) / rate;
                double s = square ? (std::sin(ph) >= 0 ? 0.6 : -0.6) : std::sin(ph);
                double edge =
                    std::min({1.0, static_cast<double>(i) / 40, static_cast<double>(on - i) / 40});
                w.push_back(0.7 * s * edge);
            }
            w.insert(w.end(), off, 0.0);
        }
    return w;
}

// A steady tone whose loop holds whole periods of both the tone and its warble.
wave warble_loop(int tone_period, int warble_periods, int tone_periods_per_warble) {
    size_t warble = static_cast<size_t>(tone_period * tone_periods_per_warble);
    size_t n = warble * static_cast<size_t>(warble_periods);
    wave w(n);
    for (size_t i = 0; i < n; i++) {
        double ph = 2 * PI * static_cast<double>(i) / tone_period;
        double am =
            0.6 + 0.4 * std::sin(2 * PI * static_cast<double>(i) / static_cast<double>(warble));
        w[i] = 0.7 * am * (std::sin(ph) + 0.3 * std::sin(3 * ph));
    }
    normalise(w, 0.8);
    return w;
}

// An engine on the ground: a low buzzing fundamental with harmonics, through rumbling noise.
// The fundamental's period divides the loop; clank adds a track's knocks every clank periods.
wave vehicle(int rate, double seconds, int period, double rough, int clank, uint32_t seed) {
    size_t n = loop_length(seconds, rate, period * std::max(1, clank));
    wave rumble = noise(n, seed);
    lowpass(rumble, 300, rate, true);
    normalise(rumble, 1.0);
    wave w(n);
    for (size_t i = 0; i < n; i++) {
        double ph = 2 * PI * static_cast<double>(i % static_cast<size_t>(period)) / period;
        double saw = 1 - ph / PI;
        double v = 0.5 * saw + 0.3 * std::sin(2 * ph) + rough * rumble[i];
        if (clank > 0) {
            size_t k = i % static_cast<size_t>(period * clank);
            v += 0.8 * std::exp(-static_cast<double>(k) / (rate * 0.01)) * rumble[(i * 7) % n] * 2;
        }
        w[i] = v;
    }
    normalise(w, 0.8);
    return w;
}

// Rotor blades: bursts of low noise at the blade rate, whole blade periods in the loop.
wave rotor(int rate, double seconds, int blade_period, uint32_t seed) {
    size_t n = loop_length(seconds, rate, blade_period);
    wave thump = noise(n, seed);
    lowpass(thump, 250, rate, true);
    wave turbine = noise(n, seed + 1);
    lowpass(turbine, 1500, rate, true);
    normalise(thump, 1.0);
    normalise(turbine, 1.0);
    wave w(n);
    for (size_t i = 0; i < n; i++) {
        double k = static_cast<double>(i % static_cast<size_t>(blade_period)) / blade_period;
        double env = std::exp(-k * 6);
        w[i] = env * thump[i] + 0.15 * turbine[i] +
               0.3 * env * std::sin(2 * PI * 70 * k * blade_period / rate);
    }
    normalise(w, 0.85);
    return w;
}

// Steady wind or rocket hiss for a loop.
wave hiss_loop(int rate, double seconds, double cutoff, double whistle_period, uint32_t seed) {
    size_t n = whistle_period > 0 ? loop_length(seconds, rate, static_cast<int>(whistle_period))
                                  : samples_of(seconds, rate);
    wave w = noise(n, seed);
    lowpass(w, cutoff, rate, true);
    normalise(w, 1.0);
    if (whistle_period > 0)
        for (size_t i = 0; i < n; i++)
            w[i] = 0.5 * w[i] + 0.5 * std::sin(2 * PI * static_cast<double>(i) / whistle_period);
    normalise(w, 0.7);
    return w;
}

// A mechanism: a motor whirr followed by a clunk.
wave mechanism(int rate, double whirr_seconds, double motor_hz, double clunk_level, uint32_t seed) {
    size_t whirr = samples_of(whirr_seconds, rate), tail = samples_of(0.25, rate);
    wave w(whirr + tail, 0.0);
    wave n = noise(w.size(), seed);
    lowpass(n, 600, rate, false);
    normalise(n, 1.0);
    for (size_t i = 0; i < whirr; i++) {
        double t = static_cast<double>(i) / rate;
        double env = std::min(1.0, t * 20) * std::min(1.0, (whirr_seconds - t) * 20);
        w[i] = env * (0.4 * std::sin(2 * PI * motor_hz * t) +
                      0.2 * std::sin(4 * PI * motor_hz * t) + 0.2 * n[i]);
    }
    for (size_t i = 0; i < tail; i++) {
        double t = static_cast<double>(i) / rate;
        w[whirr + i] +=
            clunk_level * std::exp(-t * 30) * (std::sin(2 * PI * 90 * t) + 0.8 * n[whirr + i]);
    }
    normalise(w, 0.85);
    fade_ends(w, 64);
    return w;
}

// A voice through the radio: its narrow band, clipped a little, over a bed of static with a
// squelch burst at each end (squelch off: the cockpit's own voice, clean).
void radio_channel(wave& w, int rate, uint32_t seed, bool squelch) {
    size_t n = w.size();
    highpass(w, 350, rate);
    lowpass(w, 2800, rate, false);
    normalise(w, 1.0);
    noise_gen s{seed + 99};
    for (size_t k = 0; k < n; k++) {
        double v = std::tanh(2.0 * w[k]) * 0.8;
        if (squelch) {
            v += 0.04 * s.next();
            double head = static_cast<double>(samples_of(0.05, rate));
            if (k < head) v += 0.5 * s.next() * (1 - k / head);
            size_t tail = samples_of(0.06, rate);
            if (k + tail >= n)
                v += 0.4 * s.next() * static_cast<double>(k + tail - n) / static_cast<double>(tail);
        }
        w[k] = v;
    }
    fade_ends(w, 48);
}

// Formant synthesis of a radio voice: a pitched buzz shaped by vowel formants, broken by
// consonant hiss and stops, through a radio's narrow band, opened and closed by squelch.
wave radio_voice(int rate, double seconds, double pitch, uint32_t seed, bool squelch) {
    struct vowel {
        double f1, f2, f3;
    };
    static const vowel vowels[] = {{730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010},
                                   {570, 840, 2410},  {300, 870, 2240},  {660, 1720, 2410}};
    noise_gen g{seed * 2654435761u + 17};
    size_t n = samples_of(seconds, rate);
    wave w(n, 0.0);
    resonator r1, r2, r3;
    double ph = 0;
    size_t i = samples_of(squelch ? 0.06 : 0.01, rate);
    size_t end = n - samples_of(squelch ? 0.08 : 0.02, rate);
    while (i < end) {
        // One syllable: an optional consonant, then a vowel with a falling pitch.
        double kind = g.next();
        if (kind > 0.1) {
            size_t c = samples_of(0.03 + 0.04 * (g.next() + 1) / 2, rate);
            bool stop = kind > 0.6;
            for (size_t k = 0; k < c && i < end; k++, i++) {
                double env = stop ? std::exp(-static_cast<double>(k) / (rate * 0.008)) : 0.5;
                w[i] = env * 0.35 * g.next();
            }
        }
        const vowel& v = vowels[static_cast<size_t>((g.next() + 1) * 2.99) % 6];
        r1.set(v.f1, 80, rate);
        r2.set(v.f2, 100, rate);
        r3.set(v.f3, 150, rate);
        size_t len = samples_of(0.09 + 0.12 * (g.next() + 1) / 2, rate);
        double p0 = pitch * (1.0 + 0.12 * g.next());
        for (size_t k = 0; k < len && i < end; k++, i++) {
            double t = static_cast<double>(k) / len;
            double f = p0 * (1.1 - 0.2 * t);
            ph += f / rate;
            double pulse = ph - std::floor(ph);  // sawtooth glottal buzz
            double src = 1.0 - 2.0 * pulse + 0.05 * g.next();
            double env = std::sin(PI * t);
            w[i] = env * (r1.step(src) * 1.0 + r2.step(src) * 1.6 + r3.step(src) * 1.2);
        }
        // A short gap between words now and then.
        if (g.next() > 0.4) i += samples_of(0.03 + 0.05 * (g.next() + 1) / 2, rate);
    }
    radio_channel(w, rate, seed, squelch);
    return w;
}

// A recorded voice put on the air: its own silence trimmed, room for the squelch at each end.
wave on_the_air(const wave& voice, int rate, int row) {
    size_t a = 0, z = voice.size();
    while (a < z && std::fabs(voice[a]) < 0.01) a++;
    while (z > a && std::fabs(voice[z - 1]) < 0.01) z--;
    bool radio = speech_line_of(row).radio;
    wave w(samples_of(radio ? 0.07 : 0.02, rate), 0.0);
    w.insert(w.end(), voice.begin() + static_cast<long>(a), voice.begin() + static_cast<long>(z));
    w.insert(w.end(), samples_of(radio ? 0.09 : 0.03, rate), 0.0);
    radio_channel(w, rate, static_cast<uint32_t>(row), radio);
    return w;
}

// The sound of each row of the table.
wave make_sample(int row, int rate) {
    uint32_t seed = 1000u + static_cast<uint32_t>(row) * 77u;
    switch (row) {
        case 0:
            return jet_engine(rate, 1.0, 8, 0.22, seed);  // whine at rate/8
        case 1:
            return engine_spool(rate, 2.0, 200, 1400, true, seed);
        case 2:
            return engine_spool(rate, 2.0, 200, 1400, false, seed);
        case 3: {  // afterburner: a deep rumble with crackle
            size_t n = loop_length(1.2, rate, 1);
            wave w = noise(n, seed);
            lowpass(w, 180, rate, true);
            normalise(w, 1.0);
            wave crackle = noise(n, seed + 5);
            noise_gen g{seed + 9};
            for (size_t i = 0; i < n; i++)
                w[i] = 0.85 * w[i] + (g.next() > 0.96 ? 0.6 : 0.08) * crackle[i];
            normalise(w, 0.9);
            return w;
        }
        case 4:
            return tones(rate, {{2600, 0.12, 0.0}, {2300, 0.1, 0.0}}, 1, false);
        case 5:
            return explosion(rate, 1.6, 1.6, 0.6, seed);
        case 6:
            return explosion(rate, 0.45, 2.0, 0.4, seed);
        case 7:
            return explosion(rate, 0.25, 2.5, 0.2, seed);
        case 8:
            return explosion(rate, 2.0, 0.8, 1.0, seed);
        case 9:
            return explosion(rate, 1.5, 1.0, 0.8, seed);
        case 10:
            return explosion(rate, 1.0, 1.3, 0.6, seed);
        case 11:
            return explosion(rate, 0.6, 1.7, 0.4, seed);
        case 12:
            return gun_burst(rate, 0.5, 221, 180, true, seed);  // 100 rounds a second
        case 13:
            return launch(rate, 1.4, 1500, seed);
        case 14:
            return launch(rate, 1.2, 1200, seed);
        case 15:
            return mechanism(rate, 0.05, 60, 1.0, seed);
        case 16:
            return explosion(rate, 2.4, 0.6, 1.0, seed);
        case 17:
        case 18:
            return explosion(rate, 0.9, 1.2, 0.9, seed);
        case 19:
            return gun_burst(rate, 0.6, 1102, 300, false, seed);
        case 20:
            return gun_burst(rate, 0.8, 5512, 120, false, seed);  // a slow flak gun
        case 21:
            return launch(rate, 1.5, 900, seed);
        case 22: {  // fuel dumped: a rush of air that trails off
            wave w = hiss_loop(rate, 0.8, 2500, 0, seed);
            for (size_t i = 0; i < w.size(); i++)
                w[i] *= 1.0 - static_cast<double>(i) / static_cast<double>(w.size());
            fade_ends(w, 300);
            return w;
        }
        case 23:
            return launch(rate, 0.4, 3000, seed);
        case 24:
            return launch(rate, 0.5, 2000, seed);
        case 25:
            return tones(rate, {{1000, 0.08, 0.06}}, 3, true);
        case 26:
            return tones(rate, {{1500, 0.1, 0.05}, {1000, 0.1, 0.05}}, 2, true);
        case 27:
            return tones(rate, {{800, 0.25, 0.05}}, 2, false);
        case 28:
            return tones(rate, {{1800, 0.05, 0.03}}, 5, true);
        case 29:
            return tones(rate, {{600, 0.15, 0.02}, {900, 0.15, 0.02}}, 2, false);
        case 30:
            return warble_loop(7, 4, 315);  // the lock growl: 1575 Hz, 5 Hz warble
        case 31:
            return warble_loop(14, 6, 158);  // stall horn: 787 Hz, 5 Hz pulses
        case 32:
            return {0.99, -0.99};  // a 2-byte click
        case 33:
            return rotor(rate, 1.2, 2205, seed);  // five blade passes a second
        case 34:
            return vehicle(rate, 1.6, 245, 0.5, 9, seed);
        case 35:
            return vehicle(rate, 1.2, 315, 0.6, 4, seed);
        case 36:
            return vehicle(rate, 1.0, 189, 0.4, 0, seed);
        case 37:
            return hiss_loop(rate, 1.0, 1800, 7, seed);  // a falling bomb's whistle
        case 38:
            return hiss_loop(rate, 1.0, 3500, 0, seed);
        case 39:
            return hiss_loop(rate, 1.0, 700, 0, seed);
        case 40:
            return gun_burst(rate, 0.7, 1102, 220, false, seed);
        case 41:
            return gun_burst(rate, 0.6, 1102, 260, false, seed);
        case 42:
            return explosion(rate, 0.7, 0.9, 1.0, seed);
        case 43:
            return explosion(rate, 1.3, 0.9, 1.0, seed);
        case 44:
            return launch(rate, 1.2, 1800, seed);
        case 45:
            return mechanism(rate, 0.9, 140, 0.6, seed);
        case 46:
            return mechanism(rate, 0.2, 200, 1.0, seed);
        case 47:
            return mechanism(rate, 0.5, 300, 0.3, seed);
        case 48: {
            wave bang = explosion(rate, 0.5, 2.0, 0.5, seed);
            wave wind = hiss_loop(rate, 1.0, 900, 0, seed + 1);
            for (size_t i = 0; i < wind.size(); i++)
                wind[i] *= std::min(1.0, static_cast<double>(i) / rate * 3);
            bang.insert(bang.end(), wind.begin(), wind.end());
            fade_ends(bang, 200);
            return bang;
        }
        default:
            break;
    }
    // Speech: ground control, chatter, drone calls, call signs and the other radio voices.
    noise_gen g{seed};
    double pitch = 95 + 60 * (g.next() + 1) / 2;
    double seconds = row >= 165 && row <= 184 ? 0.55 : 0.8 + 0.8 * (g.next() + 1) / 2;
    return radio_voice(rate, seconds, pitch, static_cast<uint32_t>(row), true);
}

// --- Music: stereo tunes of a lead, a bass, chords and drums ---

struct song {
    const char* file;
    double tempo;  // beats a minute
    int bars;
    int root;           // MIDI note of the key
    const int* scale;   // seven semitone steps from the root
    const int* chords;  // scale degree of each bar's chord, repeated
    int chord_count;
    const int* melody;  // scale degrees (-1 rest), eight notes a bar, repeated
    int melody_count;
    double lead_shape;  // 0 a soft triangle, 1 a bright square
    bool drums;
};

double midi_hz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

double degree_note(const song& s, int degree, int octave) {
    int o = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    int d = degree - o * 7;
    return s.root + s.scale[d] + 12 * (o + octave);
}

double osc(double phase, double shape) {
    double f = phase - std::floor(phase);
    double tri = 4 * std::fabs(f - 0.5) - 1;
    double sq = f < 0.5 ? 1 : -1;
    return (1 - shape) * tri + shape * 0.6 * sq;
}

std::vector<uint8_t> render_song(const song& s) {
    const int rate = 22000;
    double beat = 60.0 / s.tempo;
    size_t bar_len = samples_of(4 * beat, rate);
    size_t n = bar_len * static_cast<size_t>(s.bars) + samples_of(1.0, rate);
    wave left(n, 0.0), right(n, 0.0);
    noise_gen g{static_cast<uint32_t>(s.root) * 31u + 5u};
    auto note = [&](double start_s, double dur_s, double hz, double level, double shape, double pan,
                    double attack, double decay) {
        size_t a = samples_of(start_s, rate), len = samples_of(dur_s, rate);
        double ph = 0;
        for (size_t k = 0; k < len && a + k < n; k++) {
            double t = static_cast<double>(k) / rate;
            double env =
                std::min(1.0, t / attack) * std::exp(-t * decay) * std::min(1.0, (dur_s - t) * 60);
            ph += hz / rate;
            double v = level * env * osc(ph, shape);
            left[a + k] += v * (1 - pan);
            right[a + k] += v * (1 + pan);
        }
    };
    for (int bar = 0; bar < s.bars; bar++) {
        double t0 = bar * 4 * beat;
        int chord = s.chords[bar % s.chord_count];
        // Chords: a soft pad of the triad, held for the bar.
        for (int k = 0; k < 3; k++)
            note(t0, 4 * beat, midi_hz(degree_note(s, chord + 2 * k, 0)), 0.10, 0.0, 0.35, 0.08,
                 0.3);
        // Bass: root and fifth on the beats.
        for (int b = 0; b < 4; b++) {
            int deg = b % 2 == 0 ? chord : chord + 4;
            note(t0 + b * beat, beat * 0.9, midi_hz(degree_note(s, deg, -2)), 0.30, 0.3, 0.0, 0.005,
                 2.0);
        }
        // Lead: eight notes a bar.
        for (int k = 0; k < 8; k++) {
            int deg = s.melody[(bar * 8 + k) % s.melody_count];
            if (deg < 0) continue;
            note(t0 + k * beat / 2, beat / 2 * 0.95, midi_hz(degree_note(s, deg, 1)), 0.22,
                 s.lead_shape, -0.3, 0.01, 1.5);
        }
        if (!s.drums) continue;
        for (int b = 0; b < 8; b++) {
            size_t a = samples_of(t0 + b * beat / 2, rate);
            bool kick = b % 4 == 0, snare = b % 4 == 2;
            for (size_t k = 0; k < samples_of(0.2, rate) && a + k < n; k++) {
                double t = static_cast<double>(k) / rate;
                double v = 0;
                if (kick)
                    v += 0.5 * std::sin(2 * PI * (50 + 80 * std::exp(-t * 30)) * t) *
                         std::exp(-t * 14);
                if (snare) v += 0.25 * g.next() * std::exp(-t * 22);
                v += 0.06 * g.next() * std::exp(-t * 80);  // hat
                left[a + k] += v;
                right[a + k] += v;
            }
        }
    }
    double peak = 1e-9;
    for (size_t i = 0; i < n; i++) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    wave both(2 * n);
    for (size_t i = 0; i < n; i++) {
        double fade = std::min(1.0, static_cast<double>(n - i) / (rate * 0.8));
        both[2 * i] = left[i] / peak * 0.85 * fade;
        both[2 * i + 1] = right[i] / peak * 0.85 * fade;
    }
    return to_pcm(both);
}

const int MAJOR[7] = {0, 2, 4, 5, 7, 9, 11};
const int MINOR[7] = {0, 2, 3, 5, 7, 8, 10};
const int HIJAZ[7] = {0, 1, 4, 5, 7, 8, 10};
const int PENTA[7] = {0, 2, 4, 7, 9, 12, 14};  // major pentatonic, spread over seven steps

const int THEME_CHORDS[] = {0, 4, 5, 3};
const int THEME_MELODY[] = {4, -1, 4, 5, 7, 5, 4, 2, 1, 2, 4, -1, 2, 1,  0, -1,
                            5, -1, 5, 4, 5, 7, 9, 7, 3, 4, 5, 4,  2, -1, 1, -1};
const int SYRIA_CHORDS[] = {0, 0, 6, 0};
const int SYRIA_MELODY[] = {0, 1, 2, 1, 0, -1, 1, 2, 3, 4, 3, 2, 1, -1, 0, -1};
const int CHINA_CHORDS[] = {0, 3, 4, 0};
const int CHINA_MELODY[] = {4, 3, 2, -1, 3, 2, 0, -1, 1, 2, 3, 4, 5, -1, 4, -1};
const int GREEK_CHORDS[] = {0, 3, 6, 4};
const int GREEK_MELODY[] = {0, 2, 4, 7, 6, 4, 5, -1, 4, 2, 3, 1, 2, 0, -1, -1};
const int FANFARE_CHORDS[] = {0, 3, 4, 0};
const int FANFARE_MELODY[] = {0, 2, 4, 7, -1, 4, 7, -1, 9, 7, 9, 11, 14, -1, -1, -1};
const int DIRGE_CHORDS[] = {0, 5, 3, 0};
const int DIRGE_MELODY[] = {7, -1, 6, -1, 4, -1, 3, -1, 2, -1, 1, -1, 0, -1, -1, -1};
const int FAIL_CHORDS[] = {0, 4};
const int FAIL_MELODY[] = {4, 3, 2, 1, 0, -1, -3, -1};
const int SUCCESS_CHORDS[] = {0, 4};
const int SUCCESS_MELODY[] = {0, 2, 4, -1, 4, 5, 7, -1, 4, -1, 6, 5, 7, -1, -1, -1};
const int OUTSTAND_MELODY[] = {0,  4,  7, 4, 9, 7,  11, 9,  7,  -1, 9,  11, 14, -1, 11, -1,
                               12, 11, 9, 7, 9, 11, 12, -1, 14, -1, 11, -1, 14, -1, -1, -1};

const song SONGS[] = {
    {"sound/theme.raw", 112, 12, 57, MAJOR, THEME_CHORDS, 4, THEME_MELODY, 32, 0.2, true},
    {"sound/syria.raw", 100, 6, 52, HIJAZ, SYRIA_CHORDS, 4, SYRIA_MELODY, 16, 0.5, true},
    {"sound/china.raw", 96, 6, 55, PENTA, CHINA_CHORDS, 4, CHINA_MELODY, 16, 0.0, true},
    {"sound/greek.raw", 120, 8, 50, MINOR, GREEK_CHORDS, 4, GREEK_MELODY, 16, 0.3, true},
    {"sound/medal.raw", 132, 2, 60, MAJOR, FANFARE_CHORDS, 4, FANFARE_MELODY, 16, 1.0, false},
    {"sound/death.raw", 60, 2, 45, MINOR, DIRGE_CHORDS, 4, DIRGE_MELODY, 16, 0.0, false},
    {"sound/fail.raw", 90, 2, 48, MINOR, FAIL_CHORDS, 2, FAIL_MELODY, 8, 0.6, false},
    {"sound/success.raw", 120, 2, 62, MAJOR, SUCCESS_CHORDS, 2, SUCCESS_MELODY, 16, 0.7, true},
    {"sound/outstand.raw", 140, 4, 60, MAJOR, FANFARE_CHORDS, 4, OUTSTAND_MELODY, 32, 1.0, true},
};

}  // namespace

bool mkdata_sound(const fs::path& dir) {
    std::vector<wave> spoken = speech_render(dir / "sound" / "speech.tmp", SOUND_SAMPLES, 11025);
    for (int row = 0; row < SOUND_SAMPLES; row++) {
        const sound_sample& s = sound_sample_table[row];
        std::string name = s.file;
        std::replace(name.begin(), name.end(), '\\', '/');
        wave w = spoken[static_cast<size_t>(row)].empty() || s.rate != 11025
                     ? make_sample(row, s.rate)
                     : on_the_air(spoken[static_cast<size_t>(row)], s.rate, row);
        if (!mkdata_write(dir, name, to_pcm(w))) return false;
    }
    for (const song& s : SONGS)
        if (!mkdata_write(dir, s.file, render_song(s))) return false;
    return true;
}
