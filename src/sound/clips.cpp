#include "sound/clips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sound {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2 * kPi;
constexpr double kRate = kSampleRate;

// Rises along a raised cosine over `attack`, decays at `decay` per second and fades to nothing over
// the last `release` seconds of `length`: no note starts or stops on a step, which is a click.
double envelope(double t, double length, double attack, double decay, double release) {
    if (t < 0 || t >= length) return 0;
    const double rise = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1;
    const double tail_at = length - release;
    const double fall = t > tail_at ? 0.5 + 0.5 * std::cos(kPi * (t - tail_at) / release) : 1;
    return rise * fall * std::exp(-decay * t);
}

// A phase that follows a changing frequency, so pitch glides stay smooth.
struct Phase {
    double at = 0;
    double advance(double hz) {
        const double now = at;
        at = std::fmod(at + kTau * hz / kRate, kTau);
        return now;
    }
};

// The same noise on every start, so the sounds are the same from run to run.
struct Noise {
    std::uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// A state-variable filter whose centre may move from sample to sample (the whooshes sweep it).
struct Filter {
    double damping;  // 1 / Q
    double low = 0, band = 0;
    void step(double in, double hz) {
        const double f = 2 * std::sin(kPi * std::min(hz, kRate / 8) / kRate);
        low += f * band;
        const double high = in - low - damping * band;
        band += f * high;
    }
    double bandpass(double in, double hz) {
        step(in, hz);
        return band;
    }
    double lowpass(double in, double hz) {
        step(in, hz);
        return low;
    }
};

double harmonics(double phase, const std::vector<double>& amplitudes) {
    // sin((k + 1) x) = 2 cos x sin(k x) - sin((k - 1) x): one sine and one cosine for all of them.
    const double s1 = std::sin(phase), c2 = 2 * std::cos(phase);
    double before = 0, now = s1, v = 0;
    for (double a : amplitudes) {
        v += a * now;
        const double next = c2 * now - before;
        before = now;
        now = next;
    }
    return v;
}

// A clip being mixed. A loop's buffer wraps: a note running past its end sounds on from its start,
// which is what makes the join seamless. A one-shot's buffer grows to hold its last note.
class Mix {
public:
    Mix(double seconds, bool loop)
        : loop_(loop), s_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0) {}

    // Adds voice(t) for t in [0, seconds) from `at` on; voices may keep state, they are called in
    // order of t.
    template <class Voice>
    void add(double at, double seconds, Voice voice) {
        const auto first = static_cast<std::size_t>(std::lround(at * kRate));
        const auto count = static_cast<std::size_t>(std::lround(seconds * kRate));
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at_sample = first + i;
            if (loop_)
                at_sample %= s_.size();
            else if (at_sample >= s_.size())
                s_.resize(at_sample + 1, 0.0);
            s_[at_sample] += voice(static_cast<double>(i) / kRate);
        }
    }

    ClipData finish(std::string name, double peak) const {
        double loudest = 0;
        for (double v : s_) loudest = std::max(loudest, std::abs(v));
        const double gain = loudest > 0 ? peak / loudest : 0;
        ClipData clip{std::move(name), loop_, {}};
        clip.samples.reserve(s_.size());
        for (double v : s_) clip.samples.push_back(static_cast<std::int16_t>(std::lround(v * gain * 32767)));
        return clip;
    }

private:
    bool loop_;
    std::vector<double> s_;
};

// A pitched note whose frequency may glide.
template <class Hz>
void glide(Mix& m, double at, double length, Hz hz, std::vector<double> partials, double gain, double attack,
           double decay, double release) {
    m.add(at, length, [=, phase = Phase{}](double t) mutable {
        return gain * harmonics(phase.advance(hz(t)), partials) * envelope(t, length, attack, decay, release);
    });
}

void note(Mix& m, double at, double length, double hz, std::vector<double> partials, double gain,
          double attack, double decay, double release) {
    glide(
        m, at, length, [hz](double) { return hz; }, std::move(partials), gain, attack, decay, release);
}

// Filtered noise whose band follows hz(t): wind, breath, a swish.
template <class Hz>
void swish(Mix& m, double at, double length, Hz hz, double damping, double gain, double attack, double decay,
           double release, std::uint32_t seed) {
    m.add(at, length, [=, noise = Noise{seed}, filter = Filter{damping}](double t) mutable {
        return gain * filter.bandpass(noise.next(), hz(t)) * envelope(t, length, attack, decay, release);
    });
}

// One hoof on the ground: a low thump falling in pitch, and the short knock of the hoof itself.
// `knock_hz` sets how bright the knock is; the running loop keeps it dull.
void hoof(Mix& m, double at, double pitch, double gain, double knock, double knock_hz, std::uint32_t seed) {
    glide(
        m, at, 0.16, [pitch](double t) { return pitch * (0.55 + 0.45 * std::exp(-t * 30)); }, {1, 0.2}, gain,
        0.002, 26, 0.04);
    swish(
        m, at, 0.035, [knock_hz](double) { return knock_hz; }, 1.0, gain * knock, 0.0008, 120, 0.012, seed);
}

ClipData coin() {
    // Short, so that a line of coins picked a tenth of a second apart rings without piling up.
    Mix m(0.35, false);
    note(m, 0, 0.1, 987.77, {1, 0.25, 0.08}, 0.8, 0.002, 12, 0.02);      // B5
    note(m, 0.075, 0.28, 1318.51, {1, 0.25, 0.08}, 1, 0.002, 11, 0.08);  // E6
    return m.finish("coin", 0.45);
}

ClipData pickable2() {
    Mix m(0.5, false);
    const std::array<double, 4> arpeggio{1046.5, 1318.51, 1567.98, 2093.0};  // C6 E6 G6 C7
    for (std::size_t i = 0; i < arpeggio.size(); ++i)
        note(m, 0.055 * static_cast<double>(i), 0.3, arpeggio[i], {1, 0, 0.11, 0, 0.04}, 1, 0.003, 7, 0.05);
    return m.finish("pickable2", 0.5);
}

ClipData horseturn() {
    Mix m(0.3, false);
    swish(
        m, 0, 0.28, [](double t) { return 700 + 1300 * std::sin(kPi * t / 0.28); }, 0.45, 1, 0.09, 2, 0.12,
        11);
    hoof(m, 0.02, 160, 0.5, 0.6, 1600, 12);
    return m.finish("horseturn", 0.4);
}

ClipData horsejump() {
    Mix m(0.42, false);
    hoof(m, 0, 140, 0.9, 0.7, 1500, 21);
    swish(
        m, 0.03, 0.38, [](double t) { return 500 + 1700 * std::min(t / 0.3, 1.0); }, 0.45, 1, 0.05, 3, 0.15,
        22);
    return m.finish("horsejump", 0.45);
}

ClipData khur(int which) {
    // Four hooves, none quite like another.
    constexpr std::array<double, 4> pitch{150, 135, 165, 125};
    constexpr std::array<double, 4> knock_hz{1800, 1500, 2100, 1650};
    Mix m(0.17, false);
    const auto i = static_cast<std::size_t>(which - 1);
    hoof(m, 0, pitch[i], 1, 0.45, knock_hz[i], 31 + static_cast<std::uint32_t>(which));
    return m.finish("khur" + std::to_string(which), 0.38);
}

ClipData horsewinning() {
    Mix m(1.2, false);
    // A whinny: a sharp rise, then a long trembling fall.
    auto pitch = [](double t) {
        const double contour =
            t < 0.12 ? 520 + 430 * (t / 0.12) : 950 * std::pow(380.0 / 950.0, (t - 0.12) / 1.08);
        const double tremble = 0.02 + 0.06 * std::min(t / 0.5, 1.0);
        return contour * (1 + tremble * std::sin(kTau * 10.5 * t));
    };
    m.add(0, 1.2, [pitch, phase = Phase{}](double t) mutable {
        const double pulse = 0.8 + 0.2 * std::sin(kTau * 10.5 * t + 1);
        return harmonics(phase.advance(pitch(t)), {1, 0.55, 0.35, 0.2, 0.12}) * pulse *
               envelope(t, 1.2, 0.04, 0.8, 0.35);
    });
    swish(
        m, 0, 1.2, [](double) { return 2200; }, 1.2, 0.25, 0.06, 1.2, 0.4, 41);
    return m.finish("horsewinning", 0.45);
}

ClipData running() {
    // The ride itself under the hoof beats (the horse's animation plays those): the rumble of
    // the road and the wind, swelling with each stride, and the horse's breath twice a second.
    // Noise never repeats, so the loop's last fifth is faded into its first on equal power.
    constexpr double kLength = 1.0, kJoin = 0.2;
    Mix m(kLength, true);
    m.add(0, kLength + kJoin, [noise = Noise{51}, filter = Filter{0.8}](double t) mutable {
        const double join = t < kJoin     ? std::sin(kPi / 2 * t / kJoin)
                            : t > kLength ? std::cos(kPi / 2 * (t - kLength) / kJoin)
                                          : 1.0;
        const double stride = 0.75 + 0.25 * std::sin(kTau * 2 * t);
        return join * stride * filter.lowpass(noise.next(), 260);
    });
    for (double at : {0.0, 0.5})
        swish(
            m, at + 0.1, 0.3, [](double t) { return 700 - 200 * t; }, 0.9, 0.35, 0.08, 3, 0.15,
            52 + static_cast<std::uint32_t>(at * 10));
    return m.finish("running", 0.3);
}

ClipData enemydeath() {
    Mix m(0.5, false);
    // A voice falling an octave, its harmonics lifted round one vowel formant.
    m.add(0, 0.48, [phase = Phase{}](double t) mutable {
        const double hz = 210 * std::pow(0.5, t / 0.45);
        const double ph = phase.advance(hz);
        double v = 0;
        for (int n = 1; n <= 8; ++n) {
            const double away = (n * hz - 650) / 250;
            v += (0.3 + std::exp(-away * away)) / n * std::sin(n * ph);
        }
        return v * envelope(t, 0.48, 0.015, 2.5, 0.12);
    });
    hoof(m, 0, 90, 0.5, 0.3, 900, 61);
    return m.finish("enemydeath", 0.5);
}

ClipData deathsound() {
    Mix m(1.1, false);
    m.add(0, 0.5, [noise = Noise{71}, filter = Filter{0.9}](double t) mutable {
        return filter.lowpass(noise.next(), 600 - 400 * std::min(t / 0.3, 1.0)) *
               envelope(t, 0.5, 0.002, 7, 0.2);
    });
    glide(
        m, 0, 0.6, [](double t) { return 120 * std::pow(45.0 / 120.0, std::min(t / 0.5, 1.0)); }, {1, 0.3},
        0.9, 0.002, 4, 0.15);
    // A falling minor line: E4, C4, A3.
    const std::array<double, 3> fall{329.63, 261.63, 220.0};
    for (std::size_t i = 0; i < fall.size(); ++i)
        note(m, 0.2 + 0.2 * static_cast<double>(i), 0.45 + 0.2 * static_cast<double>(i == 2), fall[i],
             {1, 0.4, 0.2}, 0.45, 0.01, 3, 0.15);
    return m.finish("deathsound", 0.6);
}

ClipData click() {
    Mix m(0.05, false);
    note(m, 0, 0.05, 1500, {1, 0.3}, 1, 0.0005, 90, 0.01);
    swish(
        m, 0, 0.01, [](double) { return 3000; }, 1.0, 0.5, 0.0003, 300, 0.004, 81);
    return m.finish("click", 0.4);
}

ClipData music() {
    // Eight seconds, four chords of two seconds each (A minor, F, C, G): soft pads, a bass on the
    // first and third beats and a plucked arpeggio in eighths.
    Mix m(8, true);
    struct Chord {
        std::array<double, 3> notes;
        double bass;
    };
    constexpr std::array<Chord, 4> chords{{{{220.0, 261.63, 329.63}, 110.0},
                                           {{174.61, 220.0, 261.63}, 87.31},
                                           {{196.0, 261.63, 329.63}, 130.81},
                                           {{196.0, 246.94, 293.66}, 98.0}}};
    constexpr std::array<std::size_t, 8> pattern{0, 1, 2, 1, 0, 2, 1, 2};
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const double at = 2.0 * static_cast<double>(c);
        for (double hz : chords[c].notes) {
            note(m, at, 2.4, hz, {1, 0.3, 0.1}, 0.22, 0.35, 0.2, 0.6);
            note(m, at, 2.4, hz * 1.003, {1, 0.3}, 0.11, 0.35, 0.2, 0.6);
        }
        for (double beat : {0.0, 1.0})
            note(m, at + beat, 0.9, chords[c].bass, {1, 0.5, 0.25}, 0.5, 0.01, 2.5, 0.2);
        for (std::size_t e = 0; e < pattern.size(); ++e)
            note(m, at + 0.25 * static_cast<double>(e), 0.35, 2 * chords[c].notes[pattern[e]], {1, 0.2}, 0.28,
                 0.004, 5, 0.08);
    }
    return m.finish("music", 0.22);
}

}  // namespace

std::vector<ClipData> make_clips() {
    std::vector<ClipData> clips;
    clips.push_back(coin());
    clips.push_back(pickable2());
    clips.push_back(horseturn());
    clips.push_back(horsejump());
    for (int i = 1; i <= 4; ++i) clips.push_back(khur(i));
    clips.push_back(horsewinning());
    clips.push_back(running());
    clips.push_back(enemydeath());
    clips.push_back(deathsound());
    clips.push_back(click());
    clips.push_back(music());
    return clips;
}

}  // namespace sound
