// The configuration format beside pugixml on the same content: parse from
// memory and from a file (the shipped data and generated files of 64 KB to
// 20 MB shaped like it) and write to memory. Both sides start from the same
// UTF-8 text: pugixml reads it as UTF-8, ours decodes it into its wide text
// and reads that, the decoding counted. From a file, pugixml reads the UTF-8
// file and ours the file as the game stores its files (UTF-16LE), through the
// engine's file layer. Both rates count the UTF-8 bytes of the content, so
// their ratio is the ratio of the times. Each repetition runs ours and then
// pugixml, so the load of the machine and the state of the heap fall on both
// alike; "vs_pugixml" is our rate over pugixml's. The memory benchmarks
// report the heap a parsed tree holds per MB of input ("held_per_MB") and
// the peak while parsing ("peak_per_MB"). Generated files come in ASCII and
// with umlauts (negative sizes); the cold benchmark times each side's first
// parse in a fresh child process.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/core/xml_node_pool.h"
#include "heap_counter.h"
#include "platform/os/text.h"

namespace {

// ------------------------------------------------------------ corpora

// One text in its forms: ours as the reader takes it, as UTF-8 and as the
// game's files hold it, and pugixml's UTF-8 input: the same UTF-8 text when
// it is well-formed XML (the generated files are), otherwise the same tree
// written as XML.
struct Sample {
    std::wstring text;
    std::string utf8;
    std::string fileBytes;  // UTF-16LE with byte-order mark
    std::string xml;        // UTF-8
};

// Removes the corpus's files when the program ends.
struct ConfigBenchFolderRemover {
    std::filesystem::path path;
    ConfigBenchFolderRemover() = default;
    ConfigBenchFolderRemover(ConfigBenchFolderRemover&& other) noexcept : path(std::move(other.path)) {
        other.path.clear();
    }
    ConfigBenchFolderRemover& operator=(ConfigBenchFolderRemover&&) = delete;
    ~ConfigBenchFolderRemover() {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
};

struct Corpus {
    std::vector<Sample> samples;
    std::size_t ourBytes = 0;  // UTF-8
    std::size_t xmlBytes = 0;
    std::size_t sameText = 0;  // samples that pugixml reads as they are
    std::vector<Orvo::XMLNode> trees;
    std::filesystem::path folder;
    std::vector<std::string> ourFiles;
    std::vector<std::string> xmlFiles;
    ConfigBenchFolderRemover removeAtExit;
};

// XML names allow fewer characters than ours; the data's names fit, and
// generated ones are made to.
std::string xmlName(const std::wstring& name) {
    std::string out = name.empty() ? "_" : platform::os::wideToUtf8(name);
    for (char& c : out) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9');
        if (!ok) c = '_';
    }
    if (out[0] >= '0' && out[0] <= '9') out.insert(out.begin(), '_');
    return out;
}

void toXml(const Orvo::XMLNode& node, pugi::xml_node parent) {
    pugi::xml_node element = parent.append_child(xmlName(node.name).c_str());
    for (const auto& a : node.attributes) {
        element.append_attribute(xmlName(a->name).c_str()).set_value(platform::os::wideToUtf8(a->value).c_str());
    }
    for (const auto& v : node.values) {
        element.append_child(pugi::node_pcdata).set_value(platform::os::wideToUtf8(v->value).c_str());
    }
    for (const auto& c : node.children) toXml(*c, element);
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};

std::string xmlOf(const Orvo::XMLNode& tree) {
    pugi::xml_document doc;
    toXml(tree, doc);
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return writer.out;
}

std::string fileBytesOf(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    platform::os::appendUtf16le(bytes, text);
    return bytes;
}

void addSample(Corpus& corpus, std::wstring text) {
    Orvo::XMLNode tree;
    if (!Orvo::loadConfigText(tree, text)) return;
    Sample sample{std::move(text), {}, {}, {}};
    sample.utf8 = platform::os::wideToUtf8(sample.text);
    sample.fileBytes = fileBytesOf(sample.text);
    pugi::xml_document doc;
    if (doc.load_buffer(sample.utf8.data(), sample.utf8.size(), pugi::parse_default, pugi::encoding_utf8)) {
        sample.xml = sample.utf8;
        ++corpus.sameText;
    } else {
        sample.xml = xmlOf(tree);
    }
    corpus.ourBytes += sample.utf8.size();
    corpus.xmlBytes += sample.xml.size();
    corpus.samples.push_back(std::move(sample));
    corpus.trees.push_back(std::move(tree));
}

void writeFiles(Corpus& corpus, const std::string& label) {
    corpus.folder =
        std::filesystem::temp_directory_path() / ("orvo_config_bench_" + label + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(corpus.folder);
    corpus.removeAtExit.path = corpus.folder;
    for (std::size_t i = 0; i < corpus.samples.size(); ++i) {
        const std::string ours = "s" + std::to_string(i) + ".cfg";
        const std::string xml = "s" + std::to_string(i) + ".xml";
        std::ofstream(corpus.folder / ours, std::ios::binary) << corpus.samples[i].fileBytes;
        std::ofstream(corpus.folder / xml, std::ios::binary) << corpus.samples[i].xml;
        corpus.ourFiles.push_back(ours);
        corpus.xmlFiles.push_back((corpus.folder / xml).string());
    }
}

// Every file of data/ that reads as a configuration text.
const Corpus& shipped() {
    static const Corpus corpus = [] {
        Corpus c;
        const std::filesystem::path data = std::filesystem::path(ORVO_SOURCE_DIR) / "data";
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
            if (entry.is_regular_file() && entry.path().filename() != "CMakeLists.txt") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            addSample(c, platform::os::utf8ToWide(bytes));
        }
        writeFiles(c, "shipped");
        return c;
    }();
    return corpus;
}

// The text of a generated file of about `bytes` characters shaped like the
// data: nested descriptions with named attributes, free values with blanks
// and bars, and comments. With `umlauts` about one letter in six of the
// names and free values is an umlaut or sharp s, as in German texts.
std::wstring generatedText(std::size_t bytes, bool umlauts) {
    std::mt19937 random(5u);
    static const wchar_t accented[] = L"\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF";
    auto word = [&](std::size_t min, std::size_t span) {
        std::wstring w(min + random() % span, L'A');
        for (wchar_t& c : w)
            c = umlauts && random() % 6 == 0 ? accented[random() % 7] : static_cast<wchar_t>(L'A' + random() % 26);
        return w;
    };
    std::wstring text = L"<?xml version=\"1.0\"?>\n<ROOT VERSION=\"3\">\n";
    std::size_t item = 0;
    while (text.size() < bytes) {
        text += L"\t<!-- group " + std::to_wstring(item) + L" -->\n\t<GROUP NAME=\"" + word(4, 8) + L"\">\n";
        for (int i = 0; i < 8; ++i, ++item) {
            text += L"\t\t<ITEM NAME=\"" + word(3, 10) + L"\" ID=\"" + std::to_wstring(item) + L"\" SCALE=\"" +
                    std::to_wstring(random() % 1000) + L".5\">\n\t\t\t\"|" + word(5, 20) + L" " + word(2, 8) +
                    L"|\" \"|" + std::to_wstring(random()) + L"|\"\n\t\t\t<POS X=\"" + std::to_wstring(random() % 800) +
                    L"\" Y=\"" + std::to_wstring(random() % 600) + L"\"/>\n\t\t</ITEM>\n";
        }
        text += L"\t</GROUP>\n";
    }
    text += L"</ROOT>\n";
    return text;
}

// A generated file as a corpus; the last one made is kept.
const Corpus& generated(std::size_t bytes, bool umlauts) {
    static std::unique_ptr<Corpus> kept;
    static std::size_t keptBytes = 0;
    static bool keptUmlauts = false;
    if (kept && keptBytes == bytes && keptUmlauts == umlauts) return *kept;
    kept.reset();
    kept = std::make_unique<Corpus>();
    addSample(*kept, generatedText(bytes, umlauts));
    writeFiles(*kept, umlauts ? "umlauts" : "generated");
    keptBytes = bytes;
    keptUmlauts = umlauts;
    return *kept;
}

// Argument 0 is the shipped data, any other the size of a generated file
// in KB: ASCII when positive, with umlauts when negative.
const Corpus& corpusOf(const benchmark::State& state) {
    const int64_t size = state.range(0);
    return size == 0 ? shipped() : generated(static_cast<std::size_t>(size < 0 ? -size : size) * 1000, size < 0);
}

void labelOf(benchmark::State& state, const Corpus& c) {
    const int64_t size = state.range(0);
    if (size == 0) {
        state.SetLabel("shipped, " + std::to_string(c.sameText) + "/" + std::to_string(c.samples.size()) +
                       " texts read by both as they are");
    } else {
        state.SetLabel("generated " + std::to_string(size < 0 ? -size : size) + " KB" + (size < 0 ? ", umlauts" : ""));
    }
}

// Sizes of the generated files, KB: from a tenth of the shipped data's
// largest file up to four times the largest the game would meet; and two
// with umlauts.
void corpusArgs(benchmark::internal::Benchmark* b) {
    for (const int64_t size : {0, 64, 1000, 5000, 10000, 20000, -1000, -5000}) b->Arg(size);
}

// ------------------------------------------------------------ runs

// The thread's own processor time: on a shared machine the time the thread
// waits for a core moves the clock's figures, not these.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Takes a tree apart, as its destruction would, and adds the processor
// time that took: the share of our time that goes to taking trees apart
// ("teardown_share") is reported beside the rates. Only for the generated
// files, one tree a pass: reading the clock twice for each of the shipped
// data's many small trees costs a tenth of their reading on this machine.
struct TeardownClock {
    explicit TeardownClock(const benchmark::State& state) : timed(state.range(0) != 0) {}
    const bool timed;
    double seconds = 0;
    void clear(Orvo::XMLNode& tree) {
        if (!timed) return;  // the destructor takes it apart
        const double start = threadSeconds();
        tree.clear();
        seconds += threadSeconds() - start;
    }
};

// Runs ours and the reference one after the other in every repetition of
// the benchmark's loop, each timed on its own, and reports both rates over
// the same bytes and their ratio.
void compare(benchmark::State& state, const Corpus& c, const std::function<void()>& ours,
             const std::function<void()>& reference, const TeardownClock* teardown = nullptr) {
    labelOf(state, c);
    // One pass of each first, untimed: the first reading of a large text
    // maps and faults in memory that the later ones find ready, on both
    // sides.
    ours();
    reference();
    const double teardownBefore = teardown ? teardown->seconds : 0;
    int64_t passes = 0;
    double ourSeconds = 0;
    double referenceSeconds = 0;
    // The thread's own processor time too (threadSeconds).
    double ourCpuSeconds = 0;
    double referenceCpuSeconds = 0;
    for (auto _ : state) {
        const double cpuStart = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        ours();
        const auto middle = std::chrono::steady_clock::now();
        const double cpuMiddle = threadSeconds();
        reference();
        const auto end = std::chrono::steady_clock::now();
        const double cpuEnd = threadSeconds();
        ourSeconds += std::chrono::duration<double>(middle - start).count();
        referenceSeconds += std::chrono::duration<double>(end - middle).count();
        ourCpuSeconds += cpuMiddle - cpuStart;
        referenceCpuSeconds += cpuEnd - cpuMiddle;
        ++passes;
    }
    const double megabytes = static_cast<double>(c.ourBytes) * static_cast<double>(passes) / 1e6;
    const double ourRate = megabytes / ourSeconds;
    const double referenceRate = megabytes / referenceSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(c.ourBytes) * passes);
    state.counters["MB/s"] = ourRate;
    state.counters["pugixml_MB/s"] = referenceRate;
    state.counters["vs_pugixml"] = ourRate / referenceRate;
    state.counters["vs_pugixml_cpu"] = referenceCpuSeconds / ourCpuSeconds;
    if (teardown && teardown->timed)
        state.counters["teardown_share"] = (teardown->seconds - teardownBefore) / ourCpuSeconds;
}

// From memory: the same UTF-8 bytes; ours decodes them first.
void BM_ConfigParseMemory(benchmark::State& state) {
    const Corpus& c = corpusOf(state);
    TeardownClock teardown(state);
    compare(
        state, c,
        [&] {
            for (const Sample& s : c.samples) {
                Orvo::XMLNode node;
                benchmark::DoNotOptimize(Orvo::loadConfigUtf8Text(node, s.utf8));
                teardown.clear(node);
            }
        },
        [&] {
            for (const Sample& s : c.samples) {
                pugi::xml_document doc;
                benchmark::DoNotOptimize(
                    doc.load_buffer(s.xml.data(), s.xml.size(), pugi::parse_default, pugi::encoding_utf8));
            }
        },
        &teardown);
}
BENCHMARK(BM_ConfigParseMemory)->Apply(corpusArgs)->Unit(benchmark::kMicrosecond);

// The seconds `parse` takes in a child process whose heap went back to the
// system first: a first parse, which faults in every page it fills, as the
// first reading of a file after the game starts.
double coldSeconds(const std::function<void()>& parse) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::malloc_trim(0);
        const auto start = std::chrono::steady_clock::now();
        parse();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const ssize_t written = ::write(pipeEnds[1], &seconds, sizeof seconds);
        ::_exit(written == sizeof seconds ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    double seconds = 0;
    if (child < 0 || ::read(pipeEnds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = 0;
    ::close(pipeEnds[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return seconds;
}

// From memory, the first parse of a process, each side in a child of its
// own.
void BM_ConfigParseCold(benchmark::State& state) {
    const Corpus& c = corpusOf(state);
    labelOf(state, c);
    double ourSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        const double ours = coldSeconds([&] {
            for (const Sample& s : c.samples) {
                Orvo::XMLNode node;
                benchmark::DoNotOptimize(Orvo::loadConfigUtf8Text(node, s.utf8));
            }
        });
        const double theirs = coldSeconds([&] {
            for (const Sample& s : c.samples) {
                pugi::xml_document doc;
                benchmark::DoNotOptimize(
                    doc.load_buffer(s.xml.data(), s.xml.size(), pugi::parse_default, pugi::encoding_utf8));
            }
        });
        ourSeconds += ours;
        referenceSeconds += theirs;
        state.SetIterationTime(ours);
    }
    const double megabytes = static_cast<double>(c.ourBytes) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["MB/s"] = megabytes / ourSeconds;
    state.counters["pugixml_MB/s"] = megabytes / referenceSeconds;
    state.counters["vs_pugixml"] = referenceSeconds / ourSeconds;
}
BENCHMARK(BM_ConfigParseCold)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(-1000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From a file: ours through the engine's file layer (found in the working
// folder, bytes read and turned into text) from the game's UTF-16LE form,
// pugixml's load_file from UTF-8.
void BM_ConfigParseFile(benchmark::State& state) {
    const Corpus& c = corpusOf(state);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(c.folder);
    std::vector<std::wstring> names;
    for (const std::string& f : c.ourFiles) names.push_back(platform::os::utf8ToWide(f));
    TeardownClock teardown(state);
    compare(
        state, c,
        [&] {
            for (const std::wstring& name : names) {
                Orvo::XMLNode node;
                if (!Orvo::loadConfig(node, name, Orvo::CONFIG_SOURCE_FILE)) state.SkipWithError("file not read");
                teardown.clear(node);
            }
        },
        [&] {
            for (const std::string& path : c.xmlFiles) {
                pugi::xml_document doc;
                benchmark::DoNotOptimize(doc.load_file(path.c_str(), pugi::parse_default, pugi::encoding_utf8));
            }
        },
        &teardown);
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_ConfigParseFile)->Apply(corpusArgs)->Unit(benchmark::kMicrosecond);

// Writing the parsed trees to memory as UTF-16LE, the form saved files take,
// on both sides.
void BM_ConfigWriteMemory(benchmark::State& state) {
    const Corpus& c = corpusOf(state);
    std::vector<std::unique_ptr<pugi::xml_document>> docs;
    for (const Sample& s : c.samples) {
        docs.push_back(std::make_unique<pugi::xml_document>());
        docs.back()->load_buffer(s.xml.data(), s.xml.size(), pugi::parse_default, pugi::encoding_utf8);
    }
    compare(
        state, c,
        [&] {
            for (const Orvo::XMLNode& tree : c.trees) {
                std::string bytes = "\xFF\xFE";
                Orvo::appendConfigUTF16(tree, bytes, 0);
                benchmark::DoNotOptimize(bytes.data());
            }
        },
        [&] {
            for (const auto& doc : docs) {
                StringWriter writer;
                doc->save(writer, "\t", pugi::format_default | pugi::format_write_bom, pugi::encoding_utf16_le);
                benchmark::DoNotOptimize(writer.out.data());
            }
        });
}
BENCHMARK(BM_ConfigWriteMemory)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

// pugixml allocates through its own hooks; they count into the same tally.
void* pugiAllocate(std::size_t size) { return benchheap::countedMalloc(size); }

struct Footprint {
    double held = 0;  // bytes the parsed result holds
    double peak = 0;  // bytes above the start while parsing
};

Footprint footprint(const std::function<void()>& parseAndHold, const std::function<void()>& drop) {
    benchheap::startCounting();
    parseAndHold();
    benchheap::stopCounting();
    Footprint f{static_cast<double>(benchheap::liveBytes()), static_cast<double>(benchheap::peakBytes())};
    drop();
    return f;
}

// Heap held by the parsed trees per MB of input, ours beside pugixml's
// (which keeps its converted copy of the text and its nodes). The text
// given to each is not counted, only what parsing allocates.
void BM_ConfigMemory(benchmark::State& state) {
    const Corpus& c = corpusOf(state);
    pugi::set_memory_management_functions(pugiAllocate, benchheap::countedFree);
    std::vector<Orvo::XMLNode> ours;
    std::vector<std::unique_ptr<pugi::xml_document>> theirs;
    Footprint our;
    Footprint reference;
    for (auto _ : state) {
        // The partly filled page of text and the empty object pages kept
        // from earlier readings would hold some of this reading without
        // counting.
        Orvo::releaseSpareXMLTextPage();
        Orvo::releaseSpareXMLObjectPages();
        our = footprint(
            [&] {
                ours.resize(c.samples.size());
                for (std::size_t i = 0; i < c.samples.size(); ++i) Orvo::loadConfigText(ours[i], c.samples[i].text);
            },
            [&] { ours.clear(); });
        reference = footprint(
            [&] {
                for (const Sample& s : c.samples) {
                    theirs.push_back(std::make_unique<pugi::xml_document>());
                    theirs.back()->load_buffer(s.xml.data(), s.xml.size(), pugi::parse_default, pugi::encoding_utf8);
                }
            },
            [&] { theirs.clear(); });
    }
    labelOf(state, c);
    const double ourMB = static_cast<double>(c.ourBytes) / 1e6;
    const double xmlMB = static_cast<double>(c.xmlBytes) / 1e6;
    state.counters["held_per_MB"] = our.held / 1e6 / ourMB;
    state.counters["peak_per_MB"] = our.peak / 1e6 / ourMB;
    state.counters["pugixml_held_per_MB"] = reference.held / 1e6 / xmlMB;
    state.counters["pugixml_peak_per_MB"] = reference.peak / 1e6 / xmlMB;
    state.counters["held_vs_pugixml"] = (our.held / ourMB) / (reference.held / xmlMB);
}
BENCHMARK(BM_ConfigMemory)->Arg(0)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
