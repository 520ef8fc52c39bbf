// gobpack: packs folders into a .gob archive, and lists archives.
//
//   gobpack [--utf16] [--text-ext LIST] [--exclude PATH]... OUTPUT ROOT [FOLDER]...
//   gobpack --list ARCHIVE
//
// Every regular file under ROOT/FOLDER (all of ROOT without FOLDER) is packed
// under its path relative to ROOT, "/" turned into "\", sorted by path. Names
// starting with a dot are skipped. --utf16 converts files whose extension is
// in the text list from UTF-8 to UTF-16LE with a byte-order mark. See
// docs/gob-format.md.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/gob_format.h"
#include "engine/core/gob_writer.h"
#include "platform/os/text.h"

namespace fs = std::filesystem;

namespace {

// One pack run as main parsed it. The entries of excluded must have the same normalized form as
// the keys collect builds, and those of textExtensions a leading dot and lower case, because both
// are compared as plain strings.
struct Options {
    bool utf16 = false;
    std::vector<std::string> textExtensions = Orvo::gob::defaultTextExtensions();
    std::set<std::string> excluded;  // relative to ROOT, "/" separated
    std::string output;
    fs::path root;
    std::vector<std::string> folders;
};

// Returns 2, so a wrong command line can be told from a failed run, which gives 1.
int usage() {
    std::cerr << "usage: gobpack [--utf16] [--text-ext .a,.b] [--exclude PATH]... OUTPUT ROOT [FOLDER]...\n"
                 "       gobpack --list ARCHIVE\n";
    return 2;
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through unchanged.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool readFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Looks at the last extension only, dot included: "Notes.TXT" is looked up as ".txt".
bool isText(const Options& options, const fs::path& path) {
    const std::string extension = lower(path.extension().string());
    return std::find(options.textExtensions.begin(), options.textExtensions.end(), extension) !=
           options.textExtensions.end();
}

// Tests every component, so "a/.git/config" is hidden by its folder. The caller passes the path
// relative to ROOT, so a dot folder above or at ROOT itself hides nothing.
bool hiddenBelow(const fs::path& relative) {
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (!name.empty() && name[0] == '.' && name != "." && name != "..") return true;
    }
    return false;
}

// Works in two passes: first it gathers the paths of all folders, then it filters, reads and
// converts them. On false, files may already hold some entries and must not be packed.
bool collect(const Options& options, std::vector<Orvo::gob::ArchiveFile>& files) {
    std::vector<fs::path> found;
    std::vector<std::string> folders = options.folders;
    // "." makes the walk start at ROOT itself; lexically_normal below takes the extra "./" out of
    // the names again.
    if (folders.empty()) folders.push_back(".");
    for (const std::string& folder : folders) {
        std::error_code error;
        const fs::path start = options.root / folder;
        if (!fs::is_directory(start, error)) {
            std::cerr << "gobpack: " << start.string() << " is not a folder\n";
            return false;
        }
        // The error is looked at after construction and after each step, so a folder that cannot
        // be opened fails the run instead of giving an archive that silently lacks its files.
        fs::recursive_directory_iterator it(start, fs::directory_options::follow_directory_symlink, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file(error)) found.push_back(it->path());
        }
        if (error) {
            std::cerr << "gobpack: cannot read " << start.string() << ": " << error.message() << "\n";
            return false;
        }
    }

    // Overlapping folders, such as "data" and "data/Level", find the same file twice; only the
    // first find is packed.
    std::set<std::string> seen;
    for (const fs::path& path : found) {
        const fs::path relative = path.lexically_relative(options.root).lexically_normal();
        const std::string key = relative.generic_string();
        // An exclusion has to equal the whole relative path of a file: "data/a.txt" drops that
        // file, while "data" alone drops nothing below it.
        if (hiddenBelow(relative) || options.excluded.count(key) != 0 || !seen.insert(key).second) continue;
        Orvo::gob::ArchiveFile file;
        file.path = platform::os::utf8ToWide(key);
        if (!readFile(path, file.bytes)) {
            std::cerr << "gobpack: cannot read " << path.string() << "\n";
            return false;
        }
        if (options.utf16 && isText(options, path)) {
            std::string converted;
            if (!Orvo::gob::utf8ToUtf16Text(file.bytes, converted)) {
                std::cerr << "gobpack: " << path.string() << " is not valid UTF-8\n";
                return false;
            }
            file.bytes = std::move(converted);
        }
        files.push_back(std::move(file));
    }
    // Directory iteration has no defined order, so sorting keeps the archive from depending on the
    // file system. The comparison goes by character value: "B.txt" comes before "a.txt".
    std::sort(files.begin(), files.end(),
              [](const Orvo::gob::ArchiveFile& a, const Orvo::gob::ArchiveFile& b) { return a.path < b.path; });
    return true;
}

int pack(const Options& options) {
    std::vector<Orvo::gob::ArchiveFile> files;
    if (!collect(options, files)) return 1;
    std::string archive;
    std::wstring error;
    if (!Orvo::gob::buildArchive(files, archive, error)) {
        std::cerr << "gobpack: " << platform::os::wideToUtf8(error) << "\n";
        return 1;
    }
    // Written beside the target and renamed, so a failed run never leaves a
    // half-written archive for the game to find.
    const std::string temporary = options.output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
        // Closed before the check, because writing out the last buffered bytes can fail too, for
        // instance on a full disk.
        out.close();
        if (!out) {
            std::cerr << "gobpack: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    std::error_code renameError;
    // The temporary file lies in the same folder as the target, so the rename stays within one
    // file system and replaces an existing archive in one step.
    fs::rename(temporary, options.output, renameError);
    if (renameError) {
        std::cerr << "gobpack: cannot write " << options.output << ": " << renameError.message() << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

// Prints offset, size and name of each entry, separated by tabs, in directory order. The offsets
// and sizes are shown as stored, without comparing them to the file's length.
int list(const std::string& path) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        std::cerr << "gobpack: cannot read " << path << "\n";
        return 1;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The length is tested first, so the comparison and the count read below stay inside the
    // bytes.
    if (bytes.size() < Orvo::gob::HEADER_SIZE || std::memcmp(data, Orvo::gob::MAGIC, 4) != 0) {
        std::cerr << "gobpack: " << path << " is not a .gob archive\n";
        return 1;
    }
    const uint32_t count = Orvo::gob::readU32(data + 4);
    // Computed in 64 bits: a count near the 32-bit limit would wrap in a narrower product and
    // pass. The check is what keeps every entry read in the loop inside the buffer.
    if (Orvo::gob::HEADER_SIZE + uint64_t(count) * Orvo::gob::ENTRY_SIZE > bytes.size()) {
        std::cerr << "gobpack: " << path << ": the directory of " << count << " entries is cut off\n";
        return 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* entry = data + Orvo::gob::HEADER_SIZE + std::size_t(i) * Orvo::gob::ENTRY_SIZE;
        const char* name = reinterpret_cast<const char*>(entry + Orvo::gob::ENTRY_NAME_FIELD);
        // A name that fills its field has no terminating zero, so the length is capped at the
        // field's size.
        const std::string ansi(name, strnlen(name, Orvo::gob::NAME_SIZE));
        std::cout << Orvo::gob::readI32(entry + Orvo::gob::ENTRY_OFFSET_FIELD) << '\t'
                  << Orvo::gob::readI32(entry + Orvo::gob::ENTRY_SIZE_FIELD) << '\t'
                  << platform::os::wideToUtf8(platform::os::ansiToWide(ansi)) << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Only the exact form with one archive lists; any other use of --list reaches the dash branch
    // below and prints the usage.
    if (args.size() == 2 && args[0] == "--list") return list(args[1]);

    Options options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--utf16") {
            options.utf16 = true;
        } else if ((arg == "--text-ext" || arg == "--exclude") && i + 1 < args.size()) {
            // Moves past the value, while arg still refers to the option's name. An option that
            // comes last without a value skips this branch and ends in usage.
            const std::string value = args[++i];
            if (arg == "--exclude") {
                // Normalized to match the keys of collect: "./data//a.txt" becomes "data/a.txt".
                options.excluded.insert(fs::path(value).lexically_normal().generic_string());
                continue;
            }
            // The list replaces the default one, and a later --text-ext replaces an earlier one.
            // "TXT,.Xml" gives ".txt" and ".xml"; empty items are dropped.
            options.textExtensions.clear();
            std::stringstream list(value);
            for (std::string extension; std::getline(list, extension, ',');) {
                if (extension.empty()) continue;
                if (extension[0] != '.') extension.insert(0, ".");
                options.textExtensions.push_back(lower(extension));
            }
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2) return usage();
    options.output = positional[0];
    options.root = positional[1];
    options.folders.assign(positional.begin() + 2, positional.end());
    return pack(options);
}
