// Loading, compiling and reloading one effect.
#include "engine/resources/effects/effect.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/core/app_info.h"
#include "engine/core/file.h"
#include "engine/core/file_path.h"
#include "engine/core/logger.h"
#include "engine/resources/effects/effect_include.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/effects/effect_pool.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

namespace Orvo {
namespace {

const wchar_t* const kCacheFolder = L"FXCache";

// A cache file starts with a text header: this mark, the key line, one line
// per file the source included and one per linked program, then an empty
// line and the programs' bytes one after the other. The key is a hash of the
// source and the included files' text, so an update of any of them makes the
// entry stale and the effect is compiled again.
const std::string kCacheMark = "ORVO-FX-CACHE 2\n";

using IncludedFiles = std::vector<std::pair<std::string, std::string>>;  // name, text

// Takes the hash so far and returns the new one, so several pieces can be chained as if they were
// one text.
uint64_t hashBytes(uint64_t hash, std::string_view bytes) {
    // FNV-1a: stable across runs and builds, unlike std::hash.
    for (const char c : bytes) {
        // A plain char may be signed; without the cast a byte above 127 would be widened with ones
        // and change the upper bits of the hash too.
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The includes enter in list order, so writer and checker must use the same order. The "INCLUDE"
// lines keep it. Macros are not part of the key; they are part of the file name, see cachePathFor.
std::string cacheKey(const std::vector<uint8_t>& source, const IncludedFiles& includes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    hash = hashBytes(hash, std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
    for (const auto& [name, text] : includes) {
        // Lengths keep "ab"+"c" apart from "a"+"bc".
        hash = hashBytes(hash, std::to_string(name.size()) + ":" + name + std::to_string(text.size()) + ":");
        hash = hashBytes(hash, text);
    }
    // Sixteen digits and the closing zero. Leading zeros are written, so the key has the same
    // length for every hash.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Only the names of the includes are stored, not their text; the check reads the files again. The
// sizes in the "PROGRAM" lines are what later divides the bytes.
std::string cacheFileText(const std::string& key, const std::vector<std::string>& includeNames,
                          const platform::gfx::EffectProgramStore& programs) {
    std::string text = kCacheMark + "KEY " + key + "\n";
    for (const auto& include : includeNames) text += "INCLUDE " + include + "\n";
    for (const auto& [programKey, binary] : programs.programs) {
        text += "PROGRAM " + programKey + " " + std::to_string(binary.format) + " " +
                std::to_string(binary.bytes.size()) + "\n";
    }
    text += "\n";
    // Walks the same container as the loop above, so the bytes stand in the order of their
    // "PROGRAM" lines.
    for (const auto& entry : programs.programs) text.append(entry.second.bytes.begin(), entry.second.bytes.end());
    return text;
}

// The programs of an entry that still matches the source and the files it
// included as they are now; nothing when it is stale, damaged or not ours.
std::optional<platform::gfx::EffectProgramStore> freshCachedPrograms(const std::vector<uint8_t>& cached,
                                                                     const std::vector<uint8_t>& source,
                                                                     const EffectInclude& include) {
    const std::string_view text(reinterpret_cast<const char*>(cached.data()), cached.size());
    if (!text.starts_with(kCacheMark)) return std::nullopt;
    std::size_t at = kCacheMark.size();
    std::string key;
    IncludedFiles includes;
    struct Listed {
        std::string key;
        uint32_t format = 0;
        std::size_t size = 0;
    };
    std::vector<Listed> listed;
    while (true) {
        const std::size_t end = text.find('\n', at);
        // The header has to end with an empty line, so running out of line ends before that means
        // the file was cut off inside it.
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) break;
        if (line.starts_with("KEY ")) {
            key = line.substr(4);
        } else if (line.starts_with("INCLUDE ")) {
            std::string name(line.substr(8));
            std::string contents;
            if (!include.openText(name, contents)) return std::nullopt;  // gone: stale
            // Holds the file's present text, so a changed include gives another key below and the
            // entry is rejected.
            includes.emplace_back(std::move(name), std::move(contents));
        } else if (line.starts_with("PROGRAM ")) {
            Listed entry;
            // Room for the 32 characters that the format in sscanf lets through, and the closing
            // zero.
            char name[33] = {};
            unsigned long format = 0, size = 0;
            const std::string fields(line.substr(8));
            if (std::sscanf(fields.c_str(), "%32s %lu %lu", name, &format, &size) != 3) return std::nullopt;
            entry.key = name;
            entry.format = static_cast<uint32_t>(format);
            entry.size = size;
            listed.push_back(std::move(entry));
        } else {
            return std::nullopt;
        }
    }
    // Checked only after the whole header is read, since the key depends on all includes. An entry
    // without a "KEY" line is rejected as well.
    if (key.empty() || key != cacheKey(source, includes)) return std::nullopt;
    platform::gfx::EffectProgramStore store;
    // The bytes follow the header without separators, and at moves on by each size. A size is
    // compared with the bytes left instead of being added to at, so a huge number cannot overflow
    // the check.
    for (const Listed& entry : listed) {
        // A cut-off entry keeps the programs it still holds whole.
        if (entry.size > cached.size() - at) break;
        platform::gfx::EffectProgramBinary& binary = store.programs[entry.key];
        binary.format = entry.format;
        binary.bytes.assign(cached.begin() + static_cast<std::ptrdiff_t>(at),
                            cached.begin() + static_cast<std::ptrdiff_t>(at + entry.size));
        at += entry.size;
    }
    return store;
}

}  // namespace

Effect::Effect(bool shaderDebugging) : shaderDebugging_(shaderDebugging) {}

Effect::~Effect() { unload(); }

// The maps hold plain pointers to records that the two lists own, so each map is emptied before
// its list. Name, macros, pool and description stay, which lets the effect be loaded again.
void Effect::unload() {
    effect_.reset();
    loaded_ = false;
    parameterMap_.clear();
    parameters_.clear();
    techniqueMap_.clear();
    techniques_.clear();
}

std::wstring Effect::cachePathFor(const std::wstring& effectName, const std::wstring& sourcePath,
                                  const EffectMacroList& macros) {
    const std::wstring user = getAppInfo().getUserPath();
    // Without a user folder there is no cache: the path would hang off the
    // file-system root.
    if (user.empty()) return std::wstring();
    std::wstring path = user + L"\\" + kCacheFolder + L"\\" + effectName + L"_" + getFileName(sourcePath, true);
    // Each macro set gets its own file, because the key inside covers only the source texts. A
    // macro QUALITY defined as 2 ends the path with "_(QUALITY_2).fxo".
    if (!macros.empty()) {
        std::string joined;
        for (size_t i = 0; i < macros.size(); ++i) {
            if (i > 0) joined += "_";
            joined += macros[i].first + "_" + macros[i].second;
        }
        path += L"_(" + toWide(joined) + L")";
    }
    return path + L".fxo";
}

// Writes the whole entry anew from programStore_. cacheKey_ and cacheIncludes_ must belong to the
// loaded source, so load fills them before it lets this be called.
void Effect::writeCache() {
    // The folder of the entry's own path: the user folder may have moved
    // since the effect was loaded.
    platform::os::createFolders(getDirectoryPart(cachePath_));
    // Replaced in one step, so a reader finds the old entry or the new one, not half of one.
    platform::os::writeFileAtomically(cachePath_, cacheFileText(cacheKey_, cacheIncludes_, programStore_));
    // Everything in the store is now on disk; the flag is what load looks at to see whether
    // writing is needed.
    programStore_.added = false;
}

// Keeps the text in lastError_ and logs the step in any case; the message box appears only when
// there is text to show.
void Effect::fail(const std::wstring& path, const std::wstring& step, const std::string& text) {
    lastError_ = toWide(text);
    logMessage(200, LOG_KIND_ERROR, L"Effect \"" + getName() + L"\": " + step + platform::os::utf8ToWide(text) + L"\n");
    // Without text from the compiler the step fails silently.
    if (text.empty()) return;
    platform::window::messageBox(nullptr, path + L"\n" + step + platform::os::utf8ToWide(text), L"Fehler!",
                                 platform::window::MB_ICONHAND);
}

// includesRead and programs may be null: then the files read are not recorded, or no programs are
// kept. On failure effect_ is left empty.
bool Effect::compile(const std::wstring& path, const std::vector<uint8_t>& source,
                     std::vector<std::pair<std::string, std::string>>* includesRead,
                     platform::gfx::EffectProgramStore* programs) {
    platform::gfx::Device* device = EffectManager::getDevice();
    if (!device) {
        fail(path, L"D3DXCreateEffect() schlug fehl\n", std::string());
        return false;
    }
    platform::gfx::EffectCompileOptions options;
    for (const auto& [name, definition] : macros_) options.macros.push_back({name, definition});
    EffectInclude include(getDirectoryPart(path));
    // Holds the local include by reference, so it may run only until this function returns. The
    // two callbacks further down can be called at a later draw and use members and a copy of the
    // path instead.
    options.include = [&include, includesRead](const std::string& name, std::string& contents) {
        if (!include.openText(name, contents)) return false;
        if (includesRead) {
            const bool known = std::any_of(includesRead->begin(), includesRead->end(),
                                           [&name](const auto& entry) { return entry.first == name; });
            // A file included several times is recorded once, so the cache header names it once
            // and the checker hashes the same list.
            if (!known) includesRead->emplace_back(name, contents);
        }
        return true;
    };
    if (pool_) options.pool = pool_->getD3DXPool();
    options.sourceName = platform::os::wideToUtf8(path);
    options.debug = shaderDebugging_;
    options.programs = programs;
    // A program is compiled and linked when a pass is first drawn with, so
    // the driver holds nothing for the many effects a screen never uses.
    options.linkOnFirstUse = true;
    options.linkErrors = [this, path](const std::string& errors) {
        fail(path, L"CompileEffect() schlug fehl\n", errors);
    };
    // cacheWrite_ stays false until load has stored the key and the includes. A program kept
    // earlier is not lost: load writes the entry itself when the store has additions.
    options.programKept = [this] {
        if (cacheWrite_) writeCache();
    };
    std::string errors;
    // A negative result means failure, as with an HRESULT.
    if (platform::gfx::Effect::create(*device, effectSourceText(source), options, effect_, errors) < 0) {
        effect_.reset();
        fail(path, L"CompileEffect() schlug fehl\n", errors);
        return false;
    }
    return true;
}

// Starts by unloading, so a load that fails leaves no part of the previous effect behind.
// Attributes missing from the node keep the values the object already has.
bool Effect::load(XMLNode& node) {
    unload();
    lastError_.clear();
    if (const XMLAttribute* name = node.findAttribute(L"NAME")) setName(name->getValue());
    if (const XMLAttribute* pre = node.findAttribute(L"PRE_COMPILE")) preCompile_ = pre->getBool();
    if (const XMLAttribute* pool = node.findAttribute(L"EFFECT_POOL"))
        pool_ = EffectManager::getInstance().getEffectPool(pool->getValue());
    if (const XMLNode* macros = node.getChild(L"MACROS")) macros_ = readMacros(*macros);

    XMLNode* fileNode = node.getChild(L"FILE");
    if (!fileNode) return false;
    std::vector<uint8_t> bytes;
    std::wstring path;
    {
        // The inner block closes the source file before the listeners and the compiler run.
        File file(*fileNode);
        if (!file.isOpen() || !file.readAll(bytes)) return false;
        // This path names the cache file and the messages, and its folder is where includes are
        // looked up.
        const XMLAttribute* fileName = fileNode->findAttribute(L"FILENAME");
        path = fileName ? fileName->getValue().str() : file.getPath();
    }

    // Raised before the cache path is made and the source compiled, so macros that a listener adds
    // with addMacros count for both.
    onLoading(*this);

    cachePath_ = cachePathFor(getName(), path, macros_);
    bool useCache = EffectManager::getCacheUse() && preCompile_;
    if (useCache && cachePath_.empty()) {
        logMessage(200, LOG_KIND_WARNING,
                   L"Effect \"" + getName() + L"\": no user folder, the compiled effect is not cached\n");
        useCache = false;
    }
    // Emptied first, or programs of an earlier load would end up in the new entry.
    programStore_ = platform::gfx::EffectProgramStore{};
    bool fresh = false;
    if (useCache && platform::os::fileExists(cachePath_)) {
        // The driver's linked programs of an earlier run: the effect is
        // still read from its source (its parameters and techniques), but
        // no GLSL is compiled for a program kept. A stale, foreign or
        // unreadable entry is rebuilt from the source.
        File cache(L"cache");
        std::vector<uint8_t> cached;
        if (cache.open(cachePath_, nullptr) && cache.readAll(cached)) {
            // Includes are resolved from the source's folder, just as compile does it, so both
            // look at the same files.
            if (auto kept = freshCachedPrograms(cached, bytes, EffectInclude(getDirectoryPart(path)))) {
                programStore_ = std::move(*kept);
                fresh = true;
            }
        }
    }
    IncludedFiles includesRead;
    // Switched off while compiling, because the key and the include list still belong to the
    // previous load.
    cacheWrite_ = false;
    if (!compile(path, bytes, &includesRead, useCache ? &programStore_ : nullptr)) return false;
    if (useCache && EffectManager::getCacheWrite()) {
        // Programs are linked when a pass is first drawn with; each one
        // linked anew rewrites the entry (see compile).
        cacheKey_ = cacheKey(bytes, includesRead);
        cacheIncludes_.clear();
        for (const auto& include : includesRead) cacheIncludes_.push_back(include.first);
        cacheWrite_ = true;
        // An entry that was fresh and gained no program is left as it is on disk.
        if (!fresh || programStore_.added) writeCache();
    }

    loaded_ = true;
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        // Disconnected first, so loading the effect again does not leave its slots connected
        // twice.
        d3d->onDeviceLost.disconnect(this);
        d3d->onDeviceReset.disconnect(this);
        d3d->onDeviceLost.connect(this, &Effect::onLostDevice);
        d3d->onDeviceReset.connect(this, &Effect::onResetDevice);
    }
    if (&node != &description_) description_ = node;

    const uint32_t techniqueCount = effect_->techniqueCount();
    // The records sit behind unique_ptr, so the pointers in the map stay valid while the list
    // grows. Of two equal names the map keeps the first; both remain reachable by index.
    for (uint32_t i = 0; i < techniqueCount; ++i) {
        auto record = std::make_unique<TechniqueRecord>();
        record->handle = effect_->getTechnique(i);
        record->desc = *effect_->getTechniqueDesc(record->handle);
        record->name = toWide(record->desc.name);
        techniqueMap_.emplace(record->name, record.get());
        techniques_.push_back(std::move(record));
    }
    const uint32_t parameterCount = effect_->parameterCount();
    for (uint32_t i = 0; i < parameterCount; ++i) {
        auto record = std::make_unique<ParameterRecord>();
        record->handle = effect_->getParameter(i);
        record->desc = *effect_->getParameterDesc(record->handle);
        record->name = toWide(record->desc.name);
        // One flag per technique, in the order of techniques_, which is why the techniques are
        // gathered before the parameters.
        for (const auto& technique : techniques_)
            record->usedByTechnique.push_back(effect_->isParameterUsed(record->handle, technique->handle));
        parameterMap_.emplace(record->name, record.get());
        parameters_.push_back(std::move(record));
    }

    // Gives records the names the description wants. With NAME "gWorld" and USER_NAME "World" the
    // parameter is found as "World" only; its handle stays the same. Unknown names and incomplete
    // children are skipped.
    auto rename = [&node](const wchar_t* childName, auto& map) {
        for (int32_t n = 0; XMLNode* child = node.getChild(childName, n); ++n) {
            const XMLAttribute* from = child->findAttribute(L"NAME");
            const XMLAttribute* to = child->findAttribute(L"USER_NAME");
            if (!from || !to) continue;
            auto it = map.find(from->getValue());
            if (it == map.end()) continue;
            // Taken before the erase, which makes the iterator invalid.
            auto* record = it->second;
            map.erase(it);
            record->name = to->getValue();
            // Assignment replaces an entry that already has this name, so the last renaming wins.
            map[record->name] = record;
        }
    };
    rename(L"HANDLE_USERNAME", parameterMap_);
    rename(L"TECHNIQUE_USERNAME", techniqueMap_);
    return true;
}

// Works only on a loaded effect. When the new load fails the effect is left unloaded, and further
// calls return at once.
void Effect::reload() {
    if (!loaded_) return;
    effect_.reset();
    // load gets a copy, so the stored description is not the node it reads from while it replaces
    // that description.
    XMLNode node = description_;
    if (load(node)) {
        description_ = node;
        // Handles fetched earlier belong to the effect object that was dropped; listeners have to
        // look them up again.
        onReloaded(*this);
    }
}

// Looks the name up as it stands after renaming; an unknown name gives an empty handle, not an
// error.
platform::gfx::ParameterHandle Effect::getParameterHandle(const std::wstring& name) const {
    auto it = parameterMap_.find(name);
    return it == parameterMap_.end() ? platform::gfx::ParameterHandle{} : it->second->handle;
}

platform::gfx::TechniqueHandle Effect::getTechniqueHandle(const uint32_t& index) const {
    return index < techniques_.size() ? techniques_[index]->handle : platform::gfx::TechniqueHandle{};
}

platform::gfx::TechniqueHandle Effect::getTechniqueHandleByName(const std::wstring& name) const {
    auto it = techniqueMap_.find(name);
    return it == techniqueMap_.end() ? platform::gfx::TechniqueHandle{} : it->second->handle;
}

// A macro defined again replaces the earlier one and takes the later place: A=1, B=2 with A=3
// added becomes B=2, A=3. The order shows in the cache file's name. An effect already compiled
// changes only when it is loaded again.
void Effect::addMacros(const EffectMacroList& macros) {
    macros_.insert(macros_.end(), macros.begin(), macros.end());
    EffectMacroList kept;
    for (size_t i = 0; i < macros_.size(); ++i) {
        bool repeatedLater = false;
        for (size_t j = i + 1; j < macros_.size() && !repeatedLater; ++j)
            repeatedLater = macros_[j].first == macros_[i].first;
        if (!repeatedLater) kept.push_back(macros_[i]);
    }
    macros_ = std::move(kept);
}

// load connects this slot and the next to the device signals; neither has anything to do.
void Effect::onLostDevice() {}

void Effect::onResetDevice() {}

}  // namespace Orvo
