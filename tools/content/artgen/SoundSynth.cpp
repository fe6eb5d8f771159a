/*
 * Renders effects and music as mono float samples and writes them to disk. The tone, noise and
 * voice generators add into one shared buffer, growing it when a sound runs past its end, so
 * layers and notes mix by plain summing. Effects drive these generators from parsed text layers,
 * music from a bar-by-bar loop fed by one seeded random stream. Nothing limits the sum while it
 * builds up, so samples can pass 1.0 until normalise has scaled them, which has to happen before
 * writing.
 */
#include "SoundSynth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "DataFile.h"
#include "Random.h"

namespace artgen {

namespace {

constexpr double kTwoPi = 2 * M_PI;

// Note 69 is 440 Hz and twelve notes double the pitch, so 57 gives 220 Hz. Fractional notes work
// too.
double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// The phase counts cycles, not radians, and only its fraction matters. Saw and triangle start at
// -1, the sine at 0. An unknown wave name falls through to the sine.
double oscillator(const std::string& wave, double phase)
{
    const double p = phase - std::floor(phase);
    if (wave == "square") return p < 0.5 ? 0.8 : -0.8;
    if (wave == "saw" || wave == "sawtooth") return 2 * p - 1;
    if (wave == "triangle") return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    return std::sin(kTwoPi * p);
}

// Attack then a decay that reaches zero exactly at the end: no clicks.
double envelope(double t, double length, double attack = 0.004)
{
    // Outside the note the gain is zero, which also keeps the power below from getting a negative
    // base.
    if (t < 0 || t >= length) return 0;
    const double rise = std::min(1.0, t / attack);
    const double fall = std::pow(1 - t / length, 1.6);
    return rise * fall;
}

// The pitch glides from f0 to f1 by equal ratios, not equal steps in Hz, so f0 must not be zero.
// From 120 to 40 the halfway pitch is about 69 Hz, not 80.
void addTone(Samples& out, const std::string& wave, double f0, double f1, double start, double length, double volume)
{
    const size_t first = size_t(start * kSampleRate), count = size_t(length * kSampleRate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate, k = t / length;
        // The phase is summed sample by sample. Computing it as frequency times time would bend
        // the glide, as a new pitch would also apply to the cycles already played.
        phase += (f0 * std::pow(f1 / f0, k)) / kSampleRate;
        out[first + i] += float(volume * envelope(t, length) * oscillator(wave, phase));
    }
}

// White noise through two one-pole low-pass filters in series, their cutoff gliding from c0 to c1
// by equal ratios.
void addNoise(Samples& out, double c0, double c1, double start, double length, double volume, uint64_t seed)
{
    const size_t first = size_t(start * kSampleRate), count = size_t(length * kSampleRate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    Random random(seed);
    double y1 = 0, y2 = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate, k = t / length;
        const double cutoff = c0 * std::pow(c1 / c0, k);
        // The share of the gap to its input that each filter closes per sample: about 0.43 at 4000
        // Hz. It is recomputed each time because the cutoff moves; a positive cutoff keeps it
        // between 0 and 1.
        const double a = 1 - std::exp(-kTwoPi * cutoff / kSampleRate);
        y1 += a * (random.range(-1, 1) - y1);
        y2 += a * (y1 - y2);
        out[first + i] += float(volume * 1.6 * envelope(t, length, 0.002) * y2);
    }
}

// A buzzing source through two vowel formants (band-pass biquads).
void addVoice(Samples& out, double f0, double f1, double formant, double start, double length, double volume)
{
    const size_t first = size_t(start * kSampleRate), count = size_t(length * kSampleRate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    struct BandPass
    {
        // The coefficients are already divided by a0. A band-pass has no b1 term, so x1 is kept
        // only to become x2.
        double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        BandPass(double f, double q)
        {
            // A larger q gives a narrower band. The gain at the centre frequency is 1.
            const double w = kTwoPi * f / kSampleRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
            b0 = alpha / a0;
            b2 = -alpha / a0;
            a1 = -2 * std::cos(w) / a0;
            a2 = (1 - alpha) / a0;
        }
        double step(double x)
        {
            const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
            // The older values must be shifted first, or x1 and y1 would be lost before being
            // copied.
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    } first1(formant, 4), second(formant * 2.4, 5);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate, k = t / length;
        // Six swings a second, 3% either way: a 200 Hz voice moves between 194 and 206 Hz.
        const double vibrato = 1 + 0.03 * std::sin(kTwoPi * 6 * t);
        phase += f0 * std::pow(f1 / f0, k) * vibrato / kSampleRate;
        const double source = oscillator("saw", phase);
        // Both filters hear the same source side by side. Each step advances the filter's memory,
        // so call it exactly once per sample.
        const double voiced = first1.step(source) * 2.2 + second.step(source) * 1.2;
        out[first + i] += float(volume * envelope(t, length, 0.02) * voiced);
    }
}

std::vector<std::string> arguments(const std::string& layer, std::string* name)
{
    // First opening and last closing bracket. Without a proper pair the name stays untouched, so
    // renderEffect sees an empty one and reports the layer as malformed.
    const size_t open = layer.find('('), close = layer.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    *name = layer.substr(0, open);
    return splitList(layer.substr(open + 1, close - open - 1));
}

// "440>220" gives 440 and 220, a lone "440" gives both ends the same value. Both must be positive
// because the generators divide by the first and take powers of the ratio; text that is no number
// reads as 0 and is refused.
bool range(const std::string& text, double* a, double* b)
{
    const size_t arrow = text.find('>');
    *a = std::atof(text.c_str());
    *b = arrow == std::string::npos ? *a : std::atof(text.c_str() + arrow + 1);
    return *a > 0 && *b > 0;
}

} // namespace

bool renderEffect(const std::vector<std::string>& layers, Samples* out, std::string* error)
{
    uint64_t seed = 1;
    for (const std::string& layer : layers) {
        std::string name;
        const std::vector<std::string> a = arguments(layer, &name);
        auto number = [&](size_t i) { return i < a.size() ? std::atof(a[i].c_str()) : 0.0; };
        double f0, f1;
        // The argument count is tested before range reads an argument, so the index is valid. A
        // wrong count or range ends in the error branch.
        if (name == "tone" && a.size() == 5 && range(a[1], &f0, &f1)) {
            addTone(*out, a[0], f0, f1, number(2), number(3), number(4));
        } else if (name == "noise" && a.size() == 4 && range(a[0], &f0, &f1)) {
            // The number rises with each noise layer, 2 for the first, so two identical layers are
            // not hashed from the same inputs.
            addNoise(*out, f0, f1, number(1), number(2), number(3), hashText(layer, ++seed));
        } else if (name == "voice" && a.size() == 5 && range(a[0], &f0, &f1)) {
            addVoice(*out, f0, f1, number(1), number(2), number(3), number(4));
        } else if (name == "notes" && a.size() == 6) {
            // Note k starts at the third argument plus k times the fourth. With 0 and 0.1 the
            // third note starts at 0.2 s; a length above 0.1 makes neighbours overlap.
            const std::vector<std::string> notes = splitList(a[1], '/');
            for (size_t k = 0; k < notes.size(); ++k) {
                const double hz = midiToHz(std::atof(notes[k].c_str()));
                addTone(*out, a[0], hz, hz, number(2) + k * number(3), number(4), number(5));
            }
        } else {
            *error = "malformed sound layer \"" + layer + "\"";
            return false;
        }
    }
    // A few milliseconds of silence close every effect.
    out->resize(out->size() + kSampleRate / 200, 0.0f);
    return !out->empty();
}

Samples renderMusic(const MusicSpec& spec)
{
    const double beat = 60.0 / spec.tempo, bar = 4 * beat;
    // A loop is rounded to whole bars, at least two. At tempo 100 a bar lasts 2.4 s, so 20 s
    // becomes 8 bars or 19.2 s; without a loop it stays 20 s and a ninth bar is begun and cut.
    const int bars = std::max(2, int(std::lround(spec.seconds / bar)));
    const double length = spec.loop ? bars * bar : spec.seconds;
    const int totalBars = int(std::ceil(length / bar));
    // Three spare seconds take the notes that ring past the end.
    Samples out(size_t((length + 3) * kSampleRate), 0.0f);
    Random random(spec.seed);

    const int majorSteps[] = {0, 2, 4, 5, 7, 9, 11}, minorSteps[] = {0, 2, 3, 5, 7, 8, 10};
    const int* steps = spec.minor ? minorSteps : majorSteps;
    // Turns a scale degree into a note, seven degrees an octave. In minor on root 57, degree 9 is
    // 57 + 12 + 3 = 72. The floor and the double remainder keep negative degrees right: -1 is the
    // last step of the octave below.
    auto degree = [&](int d) {
        const int octave = int(std::floor(d / 7.0));
        return spec.root + 12 * octave + steps[((d % 7) + 7) % 7];
    };
    // Chord roots as scale degrees, four bars a phrase.
    const int minorProgression[] = {0, 5, 2, 6, 0, 3, 4, 0}, majorProgression[] = {0, 4, 5, 3, 0, 3, 4, 0};
    const int* progression = spec.minor ? minorProgression : majorProgression;

    const bool drums = spec.style == "march" || spec.style == "battle" || spec.style == "boss";
    const bool fast = spec.style == "battle" || spec.style == "boss";
    int melody = 7;
    for (int b = 0; b < totalBars; ++b) {
        const double t0 = b * bar;
        const int chord = progression[b % 8];
        // The last bar of an ending slows into a held chord.
        const bool finalBar = !spec.loop && b == totalBars - 1;
        // Pad: the chord, held for the bar.
        for (int k = 0; k < 3; ++k) {
            // Every other scale step makes a triad: chord 5 takes degrees 5, 7 and 9.
            const double hz = midiToHz(degree(chord + 2 * k) + 12);
            addTone(out, spec.style == "dungeon" ? "sine" : "triangle", hz, hz, t0, bar * (finalBar ? 2 : 1.05),
                    spec.style == "dungeon" ? 0.08 : 0.07);
        }
        // Bass.
        const int bassNotes = fast ? 8 : spec.style == "hymn" ? 2 : 4;
        for (int k = 0; k < bassNotes; ++k) {
            // In fast styles every second bass note lies seven semitones above the chord root.
            const int note = degree(chord) - 12 + ((fast && k % 2) ? 7 : 0);
            const double hz = midiToHz(note);
            addTone(out, fast ? "saw" : "triangle", hz, hz, t0 + k * bar / bassNotes, bar / bassNotes * 0.9,
                    fast ? 0.12 : 0.18);
        }
        // Melody: a seeded walk on the scale, rhythm by style.
        const int slots = fast ? 8 : spec.style == "dungeon" ? 2 : 4;
        for (int k = 0; k < slots; ++k) {
            // A rest skips the draws below, so changing any chance or adding a draw alters all
            // later notes of a given seed.
            if (random.unit() < (spec.style == "dungeon" ? 0.35 : 0.15)) continue;
            melody += random.below(5) - 2;
            // The bounds move with the chord, pulling the walk along: chord 5 allows degrees 7 to
            // 16.
            melody = std::clamp(melody, chord + 2, chord + 11);
            // A bar's first slot, unless it is a rest, drops the walk and lands on a chord note.
            if (k == 0) melody = chord + 7 + 2 * random.below(2);
            const double hz = midiToHz(degree(melody) + 12);
            const double noteLength = bar / slots * (spec.style == "hymn" ? 1.4 : 0.85);
            addTone(out, spec.style == "dungeon" ? "sine" : spec.style == "hymn" ? "triangle" : "square", hz, hz,
                    t0 + k * bar / slots, finalBar ? bar * 1.5 : noteLength, spec.style == "dungeon" ? 0.16 : 0.09);
            if (finalBar) break;
        }
        // Drums.
        if (drums && !finalBar) {
            for (int k = 0; k < 8; ++k) {
                const double t = t0 + k * bar / 8;
                // The low drum falls on slots 0 and 4 of eight, in fast styles on every even slot.
                if (k % 4 == 0 || (fast && k % 2 == 0)) addTone(out, "sine", 120, 40, t, 0.18, 0.45);
                if (k % 4 == 2) addNoise(out, 4000, 1500, t, 0.12, 0.3, hashText(spec.seed, uint64_t(b * 8 + k)));
                // The added 1000 keeps this noise from sharing its hash number with the one above
                // in the same slot.
                addNoise(out, 9000, 7000, t, 0.04, 0.12, hashText(spec.seed, uint64_t(b * 8 + k + 1000)));
            }
        }
    }
    const size_t loopSamples = size_t(length * kSampleRate);
    if (spec.loop) {
        // Notes sounding past the end continue at the start: the seam is
        // as smooth as any other instant of the piece.
        for (size_t i = loopSamples; i < out.size(); ++i) out[i - loopSamples] += out[i];
        // Cut only after the tail has been folded in, or it would be lost.
        out.resize(loopSamples);
    } else {
        out.resize(loopSamples);
        const size_t fade = size_t(3 * kSampleRate);
        // Walks back from the end: the last sample is multiplied by 0, one 1.5 s earlier by 0.5.
        for (size_t i = 0; i < fade && i < out.size(); ++i) out[out.size() - 1 - i] *= float(double(i) / fade);
    }
    return out;
}

void normalise(Samples& samples, float peak)
{
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    // Silent or empty input is left alone, since the gain would divide by zero.
    if (loudest <= 0) return;
    const float gain = peak / loudest;
    for (float& s : samples) s *= gain;
}

bool writeSound(const std::string& path, const Samples& samples, std::string* error)
{
    // Tested on the final name, as the temporary one ends in ".part". The match is case-sensitive.
    const bool mp3 = path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = mp3 ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Lying beside the target, the file can be renamed without crossing file systems.
    const std::string temporary = path + ".part";
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!file) {
        *error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t written = sf_write_float(file, samples.data(), sf_count_t(samples.size()));
    // Closing completes the file, so it has to come before the rename.
    sf_close(file);
    if (written != sf_count_t(samples.size())) {
        *error = "short write of " + path;
        std::filesystem::remove(temporary);
        return false;
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) *error = "cannot move " + temporary + " into place";
    return !code;
}

} // namespace artgen
