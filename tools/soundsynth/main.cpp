// soundsynth RECIPES OUTPUT_FOLDER
// Reads a recipe file and writes one wave bank per "bank" line into the
// output folder. Recipe lines (blank lines and lines starting with '#' are
// skipped):
//   bank NAME FILE                  starts a wave bank named NAME in FILE
//   wave NAME SECONDS NOTE...       a mono 16-bit 44.1 kHz wave of the bank
// A NOTE is SHAPE:FREQUENCY:START:LENGTH:AMPLITUDE[:GLIDE], SHAPE one of
// sine, square, triangle, noise; times in seconds; GLIDE is the frequency
// reached at the end of the note (default: FREQUENCY). Every note has a 4 ms
// attack and an exponential decay to its end.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sets both the number of samples computed and the rate written into the wave header, so pitch and
// duration stay right if it changes.
constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;

// The bytes are a complete WAV file with its header, not bare samples.
struct Wave {
    std::string name;
    std::vector<uint8_t> file;
};

// The name is stored inside the bank, while file is the name it is written under below the output
// folder. Waves keep the order of the recipe.
struct Bank {
    std::string name;
    std::string file;
    std::vector<Wave> waves;
};

// Writes the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
// Adds neither a length nor a terminator; where a reader needs the length, the caller writes it
// first.
void putText(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Puts a 44-byte header before the samples. The RIFF size leaves out its own first 8 bytes, hence
// 36 + bytes: one second has 44100 samples, 88200 data bytes and a RIFF size of 88236.
std::vector<uint8_t> wavFile(const std::vector<double>& samples) {
    std::vector<uint8_t> out;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    putText(out, "RIFF");
    putU32(out, 36 + bytes);
    putText(out, "WAVEfmt ");
    putU32(out, 16);
    // Format 1 is PCM, followed by one channel. The later fields must agree with that: 2 bytes per
    // sample make RATE * 2 bytes per second, a block size of 2 and 16 bits.
    putU16(out, 1);
    putU16(out, 1);
    putU32(out, RATE);
    putU32(out, RATE * 2);
    putU16(out, 2);
    putU16(out, 16);
    putText(out, "data");
    putU32(out, bytes);
    for (double sample : samples) {
        // Overlapping notes add up and can pass 1.0. Without the clamp, 1.5 would become 49151 and
        // wrap to -16385 in 16 bits, a loud crackle; with it, the sample stays at 32767.
        const double clamped = std::fmax(-1.0, std::fmin(1.0, sample));
        putU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0))));
    }
    return out;
}

// A fixed noise sequence, so that every build makes the same bytes.
double noise(uint32_t& state) {
    // The unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on each
    // platform.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits are scaled to -1 up to just below 1; a shifted value of 1 << 23 gives 0.
    return (state >> 8) / double(1u << 24) * 2.0 - 1.0;
}

// Parses one note and mixes it into the samples, lengthening them if the note ends later. On a bad
// note it sets error and returns false before the samples are touched.
bool addNote(std::vector<double>& samples, const std::string& text, std::string& error) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ':');) parts.push_back(part);
    // An empty part in the middle still counts and then fails as a number, but a trailing colon
    // adds no part: "sine:440:0:1:0.5:" has five and no glide.
    if (parts.size() < 5 || parts.size() > 6) {
        error = "note \"" + text + "\" needs SHAPE:FREQUENCY:START:LENGTH:AMPLITUDE[:GLIDE]";
        return false;
    }
    const std::string& shape = parts[0];
    double frequency, start, length, amplitude, glide;
    try {
        frequency = std::stod(parts[1]);
        start = std::stod(parts[2]);
        length = std::stod(parts[3]);
        amplitude = std::stod(parts[4]);
        glide = parts.size() == 6 ? std::stod(parts[5]) : frequency;
    } catch (const std::exception&) {
        error = "note \"" + text + "\" has a bad number";
        return false;
    }
    if (shape != "sine" && shape != "square" && shape != "triangle" && shape != "noise") {
        error = "note \"" + text + "\" has an unknown shape";
        return false;
    }
    // Times become sample positions: a start of 0.5 is sample 22050, and a length of 0.25 covers
    // 11025 samples, so the note ends before sample 33075.
    const std::size_t first = static_cast<std::size_t>(start * RATE);
    const std::size_t count = static_cast<std::size_t>(length * RATE);
    if (first + count > samples.size()) samples.resize(first + count, 0.0);
    double phase = 0.0;
    // The noise restarts with each note, so a note sounds the same wherever it stands in the
    // recipe.
    uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / RATE;
        // Runs from 0 at the first sample to 1 at the last. A note of a single sample takes 1.0,
        // which avoids dividing by zero.
        const double position = count > 1 ? double(i) / double(count - 1) : 1.0;
        // Phase is summed up in cycles, so a glide changes the pitch without jumps in the
        // waveform. At 441 Hz each sample adds 0.01, giving 100 samples per cycle.
        phase += (frequency + (glide - frequency) * position) / RATE;
        const double cycle = phase - std::floor(phase);
        double value = 0.0;
        if (shape == "sine") value = std::sin(2.0 * PI * cycle);
        if (shape == "square") value = cycle < 0.5 ? 0.6 : -0.6;
        // Falls from 1 at cycle 0 to -1 at 0.5 and rises again; a quarter cycle gives 0.
        if (shape == "triangle") value = 4.0 * std::fabs(cycle - 0.5) - 1.0;
        if (shape == "noise") value = noise(state);
        const double attack = std::fmin(1.0, t / 0.004);
        // Ends at exp(-4), about 0.018, not at silence, which is why the release below is still
        // needed.
        const double decay = std::exp(-4.0 * position);
        // The last 5 ms fade to zero, so that loops and cuts do not click.
        const double release = std::fmin(1.0, (length - t) / 0.005);
        samples[first + i] += amplitude * value * attack * decay * std::fmax(release, 0.0);
    }
    return true;
}

// Builds the bank in memory and writes it in one go. Names and wave files each follow their own
// length, and the wave count precedes the waves, so a reader can walk the bank without searching;
// changing the order changes the format. The folder must already exist, as opening a file does not
// create it.
bool writeBank(const Bank& bank, const std::string& folder) {
    std::vector<uint8_t> out;
    putText(out, "ORVOWAVB");
    putU32(out, 1);
    putU32(out, static_cast<uint32_t>(bank.name.size()));
    putText(out, bank.name);
    putU32(out, static_cast<uint32_t>(bank.waves.size()));
    for (const Wave& wave : bank.waves) {
        putU32(out, static_cast<uint32_t>(wave.name.size()));
        putText(out, wave.name);
        putU32(out, static_cast<uint32_t>(wave.file.size()));
        out.insert(out.end(), wave.file.begin(), wave.file.end());
    }
    const std::string path = folder + "/" + bank.file;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open leaves the stream in a failed state and the write does nothing, so this one
    // check covers both.
    if (!file) {
        std::cerr << "soundsynth: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

// Reads all recipes before writing anything, so a mistake in any line leaves the output folder
// untouched. Returns 2 for wrong usage, 1 for a recipe or file error and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: soundsynth RECIPES OUTPUT_FOLDER\n";
        return 2;
    }
    std::ifstream recipes(argv[1]);
    if (!recipes) {
        std::cerr << "soundsynth: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<Bank> banks;
    int lineNumber = 0;
    for (std::string line; std::getline(recipes, line);) {
        ++lineNumber;
        std::stringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#') continue;
        // Returns the exit code, so that "return fail(...)" reports the recipe line and ends main
        // in one step.
        auto fail = [&](const std::string& text) {
            std::cerr << "soundsynth: " << argv[1] << ":" << lineNumber << ": " << text << "\n";
            return 1;
        };
        if (keyword == "bank") {
            Bank bank;
            if (!(words >> bank.name >> bank.file)) return fail("bank needs NAME FILE");
            banks.push_back(bank);
        } else if (keyword == "wave") {
            if (banks.empty()) return fail("wave before the first bank");
            Wave wave;
            double seconds = 0.0;
            // The upper limit bounds the first allocation to 60 * 44100 = 2646000 samples.
            if (!(words >> wave.name >> seconds) || seconds <= 0.0 || seconds > 60.0)
                return fail("wave needs NAME SECONDS (0 to 60)");
            std::vector<double> samples(static_cast<std::size_t>(seconds * RATE), 0.0);
            std::string error;
            for (std::string note; words >> note;) {
                if (!addNote(samples, note, error)) return fail(error);
            }
            // Notes may have lengthened the buffer, so it is cut back here: the SECONDS of the
            // wave line decide, and whatever a note plays beyond them is dropped.
            samples.resize(static_cast<std::size_t>(seconds * RATE), 0.0);
            wave.file = wavFile(samples);
            banks.back().waves.push_back(std::move(wave));
        } else {
            return fail("unknown keyword \"" + keyword + "\"");
        }
    }
    // Stops at the first bank that cannot be written; banks before it stay on disk.
    for (const Bank& bank : banks) {
        if (!writeBank(bank, argv[2])) return 1;
    }
    return 0;
}
