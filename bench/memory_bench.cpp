// Peak resident memory of the real game (`brannik`), each start in a process
// of its own (fork and exec, so nothing of the benchmark process counts): to
// its main menu (the log's "Game loaded") and on a dealt free game
// (orvo_bench_game_table, the log's "Table dealt"), as a new player's first
// start; the menu also as a returning player's ("Returning": the user folder
// and the driver's shader cache of an earlier start kept; the table program
// plays a new player's first steps, so it has no such start). Besides
// the peak from wait4 it reports, from /proc/<pid>/status a moment after the
// program is ready, what the resident memory is made of: anonymous memory
// (the heap, the GL driver's textures and buffers, the sound mixer) and file
// pages (the program, its libraries, above all the GL driver's LLVM).
// GamePeakMemoryCatalogueGrowth starts the same programs with the shipped
// catalogue and with one enlarged to 540 free-game variants (made at run
// time in a temporary folder, see below) and reports the growth per 100
// variants beside the size of the added texts and the heap they take.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "game_process.h"

#include "engine/core/config_format.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "heap_counter.h"
#include "platform/os/text.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct MemoryRun {
    double peakMiB = 0;  // from wait4
    double anonMiB = 0;  // resident when ready
    double fileMiB = 0;
    std::string log;  // the program's log when it was ready
    bool ok = false;
};

// A field of /proc/<pid>/status in MiB (the file gives kB).
double memoryStatusMiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    }
    return 0;
}

fs::path memoryWork() { return fs::temp_directory_path() / ("orvo_memory_bench_" + std::to_string(::getpid())); }

// Starts the program, waits until the log says it is ready, lets it run for
// `settleSeconds` and ends it as the window manager would (SIGTERM). A fresh
// start has a new user folder and home (with the driver's shader cache);
// otherwise both stay from the previous start, as for a returning player.
// Kept folders stay for the next start. `dataRoot` and `environment` go to
// gamebench::startGame.
MemoryRun memoryRun(const fs::path& program, const std::string& ready, double settleSeconds, bool fresh, bool keep,
                    const fs::path& dataRoot = {},
                    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    MemoryRun run;
    const fs::path work = memoryWork();
    if (fresh) fs::remove_all(work);
    // The previous start's log goes, so its ready line is not taken for
    // this start's.
    std::error_code gone;
    for (const auto& entry : fs::recursive_directory_iterator(work / "data", gone)) {
        if (entry.path().filename() == "logfile.log") fs::remove(entry.path(), gone);
    }
    fs::create_directories(work / "data");
    fs::create_directories(work / "home");
    const pid_t child = gamebench::startGame(program, work, dataRoot, environment);
    if (child < 0) return run;
    const gamebench::Readiness readiness = gamebench::waitUntilReady(child, work / "data", ready);
    if (readiness == gamebench::Readiness::ENDED) return run;
    const bool loaded = readiness == gamebench::Readiness::READY;
    if (loaded) {
        std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
        run.anonMiB = memoryStatusMiB(child, "RssAnon");
        run.fileMiB = memoryStatusMiB(child, "RssFile");
        run.log = gamebench::logText(work / "data");
    }
    const std::optional<bool> exitedCleanly = gamebench::endGame(child, run.peakMiB);
    if (!exitedCleanly) return run;
    run.ok = loaded && *exitedCleanly;
    if (!keep) fs::remove_all(work);
    return run;
}

// A returning player's starts come after one start, unmeasured, that leaves
// what a start keeps (the profile, the configuration, the shader cache).
void memoryBench(benchmark::State& state, const fs::path& program, const std::string& ready, bool returning = false) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    double peak = 0, anon = 0, file = 0;
    long count = 0;
    // The kept folders go however the runs end.
    struct KeptFolders {
        bool kept;
        ~KeptFolders() {
            if (kept) fs::remove_all(memoryWork());
        }
    } folders{returning};
    if (returning && !memoryRun(program, ready, 0.0, true, true).ok) {
        state.SkipWithError("the program did not get ready");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const MemoryRun run = memoryRun(program, ready, 3.0, !returning, returning);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!run.ok) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        peak += run.peakMiB;
        anon += run.anonMiB;
        file += run.fileMiB;
        ++count;
    }
    if (count == 0) return;
    state.counters["peak_MiB"] = peak / double(count);
    state.counters["anon_MiB"] = anon / double(count);
    state.counters["file_MiB"] = file / double(count);
}

fs::path memoryBenchFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

void GamePeakMemoryInMainMenu(benchmark::State& state) {
    memoryBench(state, memoryBenchFolder() / ".." / "game" / "app" / "brannik", gamebench::kMenuReady);
}

void GamePeakMemoryOnADealtTable(benchmark::State& state) {
    memoryBench(state, memoryBenchFolder() / "orvo_bench_game_table", gamebench::kTableReady);
}

void GamePeakMemoryInMainMenuReturning(benchmark::State& state) {
    memoryBench(state, memoryBenchFolder() / ".." / "game" / "app" / "brannik", gamebench::kMenuReady, true);
}

BENCHMARK(GamePeakMemoryInMainMenu)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(GamePeakMemoryOnADealtTable)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(GamePeakMemoryInMainMenuReturning)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- Growth with the catalogue's size ----
//
// The same starts with the shipped catalogue and with one enlarged to
// kGrownFreeVariants variants of the free game. The enlarged catalogue is
// made here from the shipped archive: every free-game variant gets copies
// in its own game, each with a name of its own, its own texts (the
// original's with a number added, in a second language file) and its own
// preview file (a copy of the original's picture under the copy's name),
// so nothing is shared by accident. The catalogue, the language file and
// the pictures lie as loose files beside a link to the archive; the
// program takes files beside its archive over the archive's.

constexpr size_t kGrownFreeVariants = 540;
constexpr const wchar_t* kCatalogueFile = L"data\\level\\level.dat";
constexpr const wchar_t* kAddedTextFile = L"data\\level\\texte_mehr.lng";
constexpr const wchar_t* kAddedPreviewFolder = L"data\\level\\previews\\mehr\\";

struct CatalogueMade {
    std::string error;    // empty when made
    size_t variants = 0;  // every VARIANTE, the campaign's too
    size_t added = 0;
    uint64_t addedTextBytes = 0;       // the added language file (UTF-16)
    uint64_t addedCatalogueBytes = 0;  // what the catalogue file grew by
    uint64_t addedPreviewBytes = 0;    // the copied pictures on disk
    std::wstring shippedTexts;         // the catalogue's language file
    std::wstring addedTexts;           // the added one
};

// Archive text (UTF-16LE after a byte-order mark) as one wide character per
// UTF-16 unit, and back; the units are copied, never interpreted.
std::wstring archiveText(const std::string& bytes) {
    const size_t skip = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE ? 2 : 0;
    std::wstring text;
    for (size_t i = skip; i + 1 < bytes.size(); i += 2) {
        text += wchar_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    }
    return text;
}

std::string archiveBytes(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t unit : text) {
        bytes += char(uint32_t(unit) & 0xFF);
        bytes += char((uint32_t(unit) >> 8) & 0xFF);
    }
    return bytes;
}

bool readArchiveEntry(const Orvo::GOBFile& archive, const std::wstring& name, std::string& bytes) {
    int32_t start = 0, end = 0;
    if (!archive.find(name, start, end) || end < start) return false;
    bytes.assign(size_t(end - start), '\0');
    return archive.readAt(start, bytes.data(), bytes.size());
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// A loose file's place below the data root for an archive name.
fs::path loosePath(const fs::path& root, std::wstring name) {
    for (wchar_t& c : name) {
        if (c == L'\\') c = L'/';
    }
    return root / platform::os::wideToUtf8(name);
}

// The value of KEY="..." in a tag; empty when absent.
std::wstring attributeOf(const std::wstring& tag, const std::wstring& key) {
    const std::wstring opening = L" " + key + L"=\"";
    const size_t at = tag.find(opening);
    if (at == std::wstring::npos) return {};
    const size_t value = at + opening.size();
    const size_t end = tag.find(L'"', value);
    return end == std::wstring::npos ? std::wstring() : tag.substr(value, end - value);
}

// The tag with KEY="..." set to the value (or without the key when null).
std::wstring withAttribute(std::wstring tag, const std::wstring& key, const std::wstring* value) {
    const std::wstring opening = L" " + key + L"=\"";
    const size_t at = tag.find(opening);
    if (at == std::wstring::npos) return tag;
    const size_t end = tag.find(L'"', at + opening.size());
    if (end == std::wstring::npos) return tag;
    tag.erase(at, end + 1 - at);
    if (value != nullptr) tag.insert(at, opening + *value + L"\"");
    return tag;
}

std::wstring lowered(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    }
    return text;
}

std::vector<std::wstring> splitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end + 1 - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return lines;
}

// The TEXT blocks of a language file by their NAME, in file order.
std::map<std::wstring, std::vector<std::wstring>> textBlocks(const std::wstring& text) {
    std::map<std::wstring, std::vector<std::wstring>> blocks;
    const std::wstring closing = L"</TEXT>";
    for (size_t at = text.find(L"<TEXT "); at != std::wstring::npos; at = text.find(L"<TEXT ", at + 1)) {
        const size_t end = text.find(closing, at);
        if (end == std::wstring::npos) break;
        const std::wstring block = text.substr(at, end + closing.size() - at);
        blocks[attributeOf(block.substr(0, block.find(L'>')), L"NAME")].push_back(block);
    }
    return blocks;
}

// Writes the enlarged catalogue below `root` from the archive's.
CatalogueMade makeEnlargedCatalogue(const fs::path& archivePath, const fs::path& root) {
    CatalogueMade made;
    const Orvo::GOBFile archive(L"CATALOGUE_BENCH", platform::os::utf8ToWide(archivePath.string()), 0);
    std::string catalogueBytes, textBytes;
    if (!readArchiveEntry(archive, kCatalogueFile, catalogueBytes)) {
        made.error = "the archive has no catalogue";
        return made;
    }
    const std::wstring catalogue = archiveText(catalogueBytes);
    const std::wstring textFile = attributeOf(catalogue.substr(catalogue.find(L"<TEXT_FILE")), L"FILE");
    if (textFile.empty() || !readArchiveEntry(archive, textFile, textBytes)) {
        made.error = "the archive has no catalogue texts";
        return made;
    }
    made.shippedTexts = archiveText(textBytes);
    const auto texts = textBlocks(made.shippedTexts);
    const std::vector<std::wstring> lines = splitLines(catalogue);

    // The free game's variants: those outside the campaign's category.
    std::vector<size_t> freeLines;
    bool inStory = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(L"<KATEGORIE") != std::wstring::npos) inStory = attributeOf(lines[i], L"IS_STORY") == L"1";
        if (lines[i].find(L"<VARIANTE") == std::wstring::npos) continue;
        ++made.variants;
        if (!inStory) freeLines.push_back(i);
    }
    if (freeLines.empty() || freeLines.size() >= kGrownFreeVariants) {
        made.error = "the catalogue has no free-game variants, or too many";
        return made;
    }
    made.added = kGrownFreeVariants - freeLines.size();

    std::wstring grown, addedTexts = L"<TEXTE DEF_LANGUAGE=\"DE\">\n";
    size_t freeIndex = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        grown += lines[i];
        if (lines[i].find(L"<TEXT_FILE") != std::wstring::npos) {
            grown += L"\t<TEXT_FILE FILE=\"" + std::wstring(kAddedTextFile) + L"\"/>\n";
        }
        if (freeIndex >= freeLines.size() || freeLines[freeIndex] != i) continue;
        const size_t copies = made.added / freeLines.size() + (freeIndex < made.added % freeLines.size() ? 1 : 0);
        ++freeIndex;
        const std::wstring name = attributeOf(lines[i], L"NAME");
        std::string picture;
        if (!readArchiveEntry(archive, attributeOf(lines[i], L"PREVIEW_FILE"), picture)) {
            made.error = "the archive has no preview for " + platform::os::wideToUtf8(name);
            return made;
        }
        for (size_t copy = 1; copy <= copies; ++copy) {
            const std::wstring number = std::to_wstring(copy + 1);
            const std::wstring copyName = name + L"Nr" + number;
            const std::wstring preview = kAddedPreviewFolder + lowered(copyName) + L".png";
            std::wstring tag = withAttribute(lines[i], L"NAME", &copyName);
            tag = withAttribute(tag, L"PREVIEW_FILE", &preview);
            // The copies start no lessons and unlock nothing.
            for (const wchar_t* key : {L"START_TUTORIAL", L"SHOW_TUTORIAL", L"SHOW_EXTENDEDTUTORIAL", L"UNLOCKS",
                                       L"UNLOCKS_PRE", L"UNLOCKS_POST"}) {
                tag = withAttribute(tag, key, nullptr);
            }
            grown += tag;
            if (!writeFile(loosePath(root, preview), picture)) {
                made.error = "cannot write the preview copies";
                return made;
            }
            made.addedPreviewBytes += picture.size();
            for (const wchar_t* prefix : {L"VAR_", L"NAME_", L"HELP_"}) {
                const auto found = texts.find(prefix + name);
                if (found == texts.end()) continue;
                for (std::wstring block : found->second) {
                    const std::wstring copyId = prefix + copyName;
                    block = withAttribute(block, L"NAME", &copyId);
                    // The shown text gets the copy's number: "|Klondike 2|".
                    const size_t bar = block.rfind(L"|\"");
                    if (bar != std::wstring::npos) block.insert(bar, L" " + number);
                    addedTexts += L"\t" + block + L"\n";
                }
            }
        }
    }
    addedTexts += L"</TEXTE>\n";
    const std::string grownBytes = archiveBytes(grown), addedTextBytes = archiveBytes(addedTexts);
    if (!writeFile(loosePath(root, kCatalogueFile), grownBytes) ||
        !writeFile(loosePath(root, kAddedTextFile), addedTextBytes)) {
        made.error = "cannot write the catalogue";
        return made;
    }
    made.variants += made.added;
    made.addedTextBytes = addedTextBytes.size();
    made.addedCatalogueBytes = grownBytes.size() - catalogueBytes.size();
    made.addedTexts = std::move(addedTexts);
    return made;
}

// The heap a language manager holds once it has read the language files
// (their read trees gone): the share of the texts in the program's memory.
int64_t languageHeapBytes(const std::vector<const std::wstring*>& files) {
    benchheap::startCounting();
    int64_t held = 0;
    {
        Orvo::LanguageManager languages;
        for (const std::wstring* file : files) {
            Orvo::XMLNode texts;
            Orvo::loadConfigText(texts, *file);
            languages.loadTexts(texts);
        }
        held = benchheap::liveBytes();
    }
    benchheap::stopCounting();
    return held;
}

// A data root that is the build's: links to the files of its run folder.
bool linkRunFolder(const fs::path& runFolder, const fs::path& root) {
    std::error_code error;
    fs::create_directories(root, error);
    for (const auto& entry : fs::directory_iterator(runFolder, error)) {
        fs::create_symlink(entry.path(), root / entry.path().filename(), error);
        if (error) return false;
    }
    return !error && fs::exists(root / "brannik.gob");
}

// Per start: the shipped catalogue, then the enlarged one. range(0) 0 is
// `brannik` to its main menu, 1 orvo_bench_game_table to the free-game
// panel (which logs the number of variants it read, checked here).
void GamePeakMemoryCatalogueGrowth(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const bool panel = state.range(0) == 1;
    const fs::path bin = memoryBenchFolder();
    const fs::path program = panel ? bin / "orvo_bench_game_table" : bin / ".." / "game" / "app" / "brannik";
    const std::string ready = panel ? gamebench::kPanelReady : gamebench::kMenuReady;
    std::vector<std::pair<std::string, std::string>> environment;
    if (panel) environment.emplace_back(gamebench::kStopAtPanelVariable, "1");

    const fs::path roots = fs::temp_directory_path() / ("orvo_catalogue_bench_" + std::to_string(::getpid()));
    struct Cleanup {
        fs::path folder;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup{roots};
    const fs::path runFolder = bin / ".." / "run";
    const fs::path shipped = roots / "shipped", enlarged = roots / "enlarged";
    if (!linkRunFolder(runFolder, shipped) || !linkRunFolder(runFolder, enlarged)) {
        state.SkipWithError("no run folder with the archive beside the build");
        return;
    }
    const CatalogueMade made = makeEnlargedCatalogue(runFolder / "brannik.gob", enlarged);
    if (!made.error.empty()) {
        state.SkipWithError(made.error.c_str());
        return;
    }
    const size_t shippedVariants = made.variants - made.added;
    // The first reading also makes what the process keeps once (the
    // parser's and the text's tables): not counted.
    languageHeapBytes({&made.shippedTexts});
    const int64_t shippedTextHeap = languageHeapBytes({&made.shippedTexts});
    const int64_t textHeapGrowth = languageHeapBytes({&made.shippedTexts, &made.addedTexts}) - shippedTextHeap;

    double shippedPeak = 0, enlargedPeak = 0, shippedAnon = 0, enlargedAnon = 0;
    long count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const MemoryRun small = memoryRun(program, ready, 3.0, true, false, shipped, environment);
        const MemoryRun large = memoryRun(program, ready, 3.0, true, false, enlarged, environment);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!small.ok || !large.ok) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        const auto readAll = [&](const MemoryRun& run, size_t variants) {
            if (run.log.find("Catalogue: cannot read") != std::string::npos) return false;
            return !panel || run.log.find(ready + " (" + std::to_string(variants) + " variants)") != std::string::npos;
        };
        if (!readAll(small, shippedVariants) || !readAll(large, made.variants)) {
            state.SkipWithError("the program did not read the catalogue it was given");
            return;
        }
        shippedPeak += small.peakMiB;
        enlargedPeak += large.peakMiB;
        shippedAnon += small.anonMiB;
        enlargedAnon += large.anonMiB;
        ++count;
    }
    if (count == 0) return;
    const double per100 = 100.0 / double(made.added) / double(count);
    state.counters["shipped_peak_MiB"] = shippedPeak / double(count);
    state.counters["enlarged_peak_MiB"] = enlargedPeak / double(count);
    state.counters["peak_per_100_MiB"] = (enlargedPeak - shippedPeak) * per100;
    state.counters["shipped_anon_MiB"] = shippedAnon / double(count);
    state.counters["enlarged_anon_MiB"] = enlargedAnon / double(count);
    state.counters["anon_per_100_MiB"] = (enlargedAnon - shippedAnon) * per100;
    state.counters["variants_added"] = double(made.added);
    state.counters["texts_per_100_KiB"] =
        double(made.addedTextBytes + made.addedCatalogueBytes) / 1024.0 * 100.0 / double(made.added);
    state.counters["text_heap_per_100_MiB"] = double(textHeapGrowth) / 1048576.0 * 100.0 / double(made.added);
    state.counters["previews_per_100_MiB"] = double(made.addedPreviewBytes) / 1048576.0 * 100.0 / double(made.added);
}

BENCHMARK(GamePeakMemoryCatalogueGrowth)
    ->ArgName("panel")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
