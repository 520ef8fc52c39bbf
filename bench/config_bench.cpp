// The configuration format beside pugixml on the same content as XML: parse
// from memory and from a file (the shipped data and a generated ~5 MB file)
// and write to memory. Throughput counts the bytes of each side's own input
// in the same encoding (UTF-16LE, as the game's files are stored), and each
// engine benchmark reports its ratio to pugixml measured in the same run
// ("vs_pugixml"). The memory benchmarks report the heap a parsed tree holds
// per MB of input ("held_per_MB") and the peak while parsing ("peak_per_MB").
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/core/xml_node_pool.h"
#include "platform/os/text.h"

// ------------------------------------------------------------ heap counting

namespace {

// Net bytes allocated while a measurement counts, and their high-water
// mark, by usable size so frees match allocations exactly. Off otherwise,
// so other benchmarks of the program pay one flag test per allocation.
std::atomic<bool> gCounting{false};
int64_t gLive = 0;
int64_t gPeak = 0;

void* countedMalloc(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p && gCounting.load(std::memory_order_relaxed)) {
        gLive += static_cast<int64_t>(malloc_usable_size(p));
        if (gLive > gPeak) gPeak = gLive;
    }
    return p;
}

void countedFree(void* p) {
    if (p && gCounting.load(std::memory_order_relaxed)) gLive -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = countedMalloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }

namespace {

// ------------------------------------------------------------ corpora

// One text in both forms: ours as the reader takes it and as the file holds
// it, and pugixml's XML of the same tree as UTF-16LE bytes.
struct Sample {
    std::wstring text;
    std::string fileBytes;  // UTF-16LE with byte-order mark
    std::string xml;        // UTF-16LE with byte-order mark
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
    std::size_t ourBytes = 0;
    std::size_t xmlBytes = 0;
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
    doc.save(writer, "\t", pugi::format_default | pugi::format_write_bom, pugi::encoding_utf16_le);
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
    Sample sample{std::move(text), {}, xmlOf(tree)};
    sample.fileBytes = fileBytesOf(sample.text);
    corpus.ourBytes += sample.fileBytes.size();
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

// A ~5 MB file shaped like the data: nested descriptions with named
// attributes, free values with blanks and bars, and comments.
const Corpus& generated() {
    static const Corpus corpus = [] {
        std::mt19937 random(5u);
        auto word = [&](std::size_t min, std::size_t span) {
            std::wstring w(min + random() % span, L'A');
            for (wchar_t& c : w) c = static_cast<wchar_t>(L'A' + random() % 26);
            return w;
        };
        std::wstring text = L"<?xml version=\"1.0\"?>\n<ROOT VERSION=\"3\">\n";
        std::size_t item = 0;
        while (text.size() < 2'600'000) {  // UTF-16: about 5 MB on disk
            text += L"\t<!-- group " + std::to_wstring(item) + L" -->\n\t<GROUP NAME=\"" + word(4, 8) + L"\">\n";
            for (int i = 0; i < 8; ++i, ++item) {
                text += L"\t\t<ITEM NAME=\"" + word(3, 10) + L"\" ID=\"" + std::to_wstring(item) + L"\" SCALE=\"" +
                        std::to_wstring(random() % 1000) + L".5\">\n\t\t\t\"|" + word(5, 20) + L" " + word(2, 8) +
                        L"|\" \"|" + std::to_wstring(random()) + L"|\"\n\t\t\t<POS X=\"" +
                        std::to_wstring(random() % 800) + L"\" Y=\"" + std::to_wstring(random() % 600) +
                        L"\"/>\n\t\t</ITEM>\n";
            }
            text += L"\t</GROUP>\n";
        }
        text += L"</ROOT>\n";
        Corpus c;
        addSample(c, std::move(text));
        writeFiles(c, "generated");
        return c;
    }();
    return corpus;
}

const Corpus& corpusOf(const benchmark::State& state) { return state.range(0) == 0 ? shipped() : generated(); }
const char* corpusName(const benchmark::State& state) { return state.range(0) == 0 ? "shipped" : "generated"; }

// ------------------------------------------------------------ runs

double secondsOf(const std::function<void()>& pass, int& passes) {
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    passes = 0;
    while (seconds < 0.3 || passes < 3) {
        pass();
        ++passes;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

// Runs ours under the benchmark's loop, then the reference for a moment,
// and reports both rates and their ratio.
void compare(benchmark::State& state, std::size_t ourBytes, const std::function<void()>& ours,
             std::size_t referenceBytes, const std::function<void()>& reference) {
    state.SetLabel(corpusName(state));
    int64_t passes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ours();
        ++passes;
    }
    const double ourSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int referencePasses = 0;
    const double referenceSeconds = secondsOf(reference, referencePasses);
    const double ourRate = static_cast<double>(ourBytes) * static_cast<double>(passes) / ourSeconds / 1e6;
    const double referenceRate = static_cast<double>(referenceBytes) * referencePasses / referenceSeconds / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(ourBytes) * passes);
    state.counters["MB/s"] = ourRate;
    state.counters["pugixml_MB/s"] = referenceRate;
    state.counters["vs_pugixml"] = ourRate / referenceRate;
}

void BM_ConfigParseMemory(benchmark::State& state) {
    const Corpus& c = corpusOf(state);
    compare(
        state, c.ourBytes,
        [&] {
            for (const Sample& s : c.samples) {
                Orvo::XMLNode node;
                benchmark::DoNotOptimize(Orvo::loadConfigText(node, s.text));
            }
        },
        c.xmlBytes,
        [&] {
            for (const Sample& s : c.samples) {
                pugi::xml_document doc;
                benchmark::DoNotOptimize(doc.load_buffer(s.xml.data(), s.xml.size()));
            }
        });
}
BENCHMARK(BM_ConfigParseMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// From a file: ours through the engine's file layer (found in the working
// folder, bytes read and turned into text), pugixml's load_file.
void BM_ConfigParseFile(benchmark::State& state) {
    const Corpus& c = corpusOf(state);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(c.folder);
    std::vector<std::wstring> names;
    for (const std::string& f : c.ourFiles) names.push_back(platform::os::utf8ToWide(f));
    compare(
        state, c.ourBytes,
        [&] {
            for (const std::wstring& name : names) {
                Orvo::XMLNode node;
                if (!Orvo::loadConfig(node, name, Orvo::CONFIG_SOURCE_FILE)) state.SkipWithError("file not read");
            }
        },
        c.xmlBytes,
        [&] {
            for (const std::string& path : c.xmlFiles) {
                pugi::xml_document doc;
                benchmark::DoNotOptimize(doc.load_file(path.c_str()));
            }
        });
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_ConfigParseFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Writing the parsed trees to memory as UTF-16LE, the form saved files take.
void BM_ConfigWriteMemory(benchmark::State& state) {
    const Corpus& c = corpusOf(state);
    std::vector<std::unique_ptr<pugi::xml_document>> docs;
    for (const Sample& s : c.samples) {
        docs.push_back(std::make_unique<pugi::xml_document>());
        docs.back()->load_buffer(s.xml.data(), s.xml.size());
    }
    compare(
        state, c.ourBytes,
        [&] {
            for (const Orvo::XMLNode& tree : c.trees) {
                std::string bytes = "\xFF\xFE";
                Orvo::appendConfigUTF16(tree, bytes, 0);
                benchmark::DoNotOptimize(bytes.data());
            }
        },
        c.xmlBytes,
        [&] {
            for (const auto& doc : docs) {
                StringWriter writer;
                doc->save(writer, "\t", pugi::format_default | pugi::format_write_bom, pugi::encoding_utf16_le);
                benchmark::DoNotOptimize(writer.out.data());
            }
        });
}
BENCHMARK(BM_ConfigWriteMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// pugixml allocates through its own hooks; they count into the same tally.
void* pugiAllocate(std::size_t size) { return countedMalloc(size); }

struct Footprint {
    double held = 0;  // bytes the parsed result holds
    double peak = 0;  // bytes above the start while parsing
};

Footprint footprint(const std::function<void()>& parseAndHold, const std::function<void()>& drop) {
    gLive = 0;
    gPeak = 0;
    gCounting = true;
    parseAndHold();
    gCounting = false;
    Footprint f{static_cast<double>(gLive), static_cast<double>(gPeak)};
    drop();
    return f;
}

// Heap held by the parsed trees per MB of input, ours beside pugixml's
// (which keeps its converted copy of the text and its nodes). The text
// given to each is not counted, only what parsing allocates.
void BM_ConfigMemory(benchmark::State& state) {
    const Corpus& c = corpusOf(state);
    pugi::set_memory_management_functions(pugiAllocate, countedFree);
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
                    theirs.back()->load_buffer(s.xml.data(), s.xml.size());
                }
            },
            [&] { theirs.clear(); });
    }
    state.SetLabel(corpusName(state));
    const double ourMB = static_cast<double>(c.ourBytes) / 1e6;
    const double xmlMB = static_cast<double>(c.xmlBytes) / 1e6;
    state.counters["held_per_MB"] = our.held / 1e6 / ourMB;
    state.counters["peak_per_MB"] = our.peak / 1e6 / ourMB;
    state.counters["pugixml_held_per_MB"] = reference.held / 1e6 / xmlMB;
    state.counters["pugixml_peak_per_MB"] = reference.peak / 1e6 / xmlMB;
    state.counters["held_vs_pugixml"] = (our.held / ourMB) / (reference.held / xmlMB);
}
BENCHMARK(BM_ConfigMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
