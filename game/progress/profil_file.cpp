#include "game/progress/profil_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/core/app_info.h"
#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

ProfilFile::StepHook profilFileStepHook;

bool profilFileStepAllowed(ProfilFileStep step) { return !profilFileStepHook || profilFileStepHook(step); }

void profilFileLog(int32_t priority, const std::wstring& text) {
    Orvo::logMessage(priority, priority >= Orvo::LOG_PRIORITY_ERROR ? Orvo::LOG_KIND_ERROR : Orvo::LOG_KIND_WARNING,
                     text + L"\n");
}

std::wstring profilFileErrno() {
    const char* text = std::strerror(errno);
    return std::wstring(text, text + std::strlen(text));
}

bool profilFileReadBytes(const std::string& nativePath, std::string& bytes) {
    std::ifstream in(nativePath, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A complete profile file: a PROFILE root whose closing tag ends the text.
// The reader itself is lenient and would take a file cut off in the middle
// as the part before the cut.
bool profilFilePlausible(const std::wstring& text, Orvo::XMLNode& root) {
    Orvo::XMLNode read;
    if (!Orvo::loadWholeConfigText(read, text) || read.name != ProfilFile::ROOT_NAME) return false;
    root = std::move(read);
    return true;
}

// CRC-32 (the polynomial of zip and PNG, reflected).
uint32_t profilFileCrc32(const std::string& bytes, std::size_t count) {
    static const auto table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
        return entries;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) crc = table[(crc ^ static_cast<uint8_t>(bytes[i])) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The checksum line that ends a saved file: "<!--CRC32 " and eight
// lower-case hexadecimal digits of the CRC-32 of every byte before the line,
// then "-->". The reader cuts it out as a comment.
constexpr wchar_t kProfilChecksumStart[] = L"<!--CRC32 ";
constexpr wchar_t kProfilChecksumEnd[] = L"-->";
constexpr std::size_t kProfilChecksumDigits = 8;

std::wstring profilFileChecksumLine(uint32_t crc) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring line = kProfilChecksumStart;
    for (int shift = 28; shift >= 0; shift -= 4) line += digits[(crc >> shift) & 0xFu];
    return line + kProfilChecksumEnd + L"\n";
}

enum class ProfilChecksum { NONE, GOOD, BAD };

// Files written before the checksum have none and are only checked for
// completeness. A checksum line found (the writer never lets "<!--" into
// the data, so the line is the only place it stands) must be whole, end the
// file and match.
ProfilChecksum profilFileChecksum(const std::string& bytes) {
    const bool utf16 =
        bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE;
    const auto encodeText = [utf16](std::wstring_view text) {
        std::string encoded;
        for (wchar_t c : text) {
            encoded.push_back(static_cast<char>(c & 0xFF));
            if (utf16) encoded.push_back(static_cast<char>((c >> 8) & 0xFF));
        }
        return encoded;
    };
    const std::size_t unit = utf16 ? 2 : 1;
    const std::string start = encodeText(kProfilChecksumStart);
    const std::size_t at = bytes.rfind(start);
    if (at == std::string::npos) return ProfilChecksum::NONE;
    if (at % unit != 0) return ProfilChecksum::BAD;
    const std::wstring tail =
        Orvo::decodeConfigBytes(utf16 ? "\xFF\xFE" + bytes.substr(at) : bytes.substr(at)).substr(utf16 ? 1 : 0);
    const std::size_t digitsAt = std::char_traits<wchar_t>::length(kProfilChecksumStart);
    if (tail.size() < digitsAt + kProfilChecksumDigits) return ProfilChecksum::BAD;
    uint32_t stored = 0;
    for (std::size_t i = 0; i < kProfilChecksumDigits; ++i) {
        const wchar_t c = tail[digitsAt + i];
        uint32_t digit = 0;
        if (c >= L'0' && c <= L'9') {
            digit = static_cast<uint32_t>(c - L'0');
        } else if (c >= L'a' && c <= L'f') {
            digit = static_cast<uint32_t>(c - L'a' + 10);
        } else {
            return ProfilChecksum::BAD;
        }
        stored = (stored << 4) | digit;
    }
    const std::wstring_view rest = std::wstring_view(tail).substr(digitsAt + kProfilChecksumDigits);
    if (!rest.starts_with(kProfilChecksumEnd) ||
        rest.find_first_not_of(L" \t\r\n", std::char_traits<wchar_t>::length(kProfilChecksumEnd)) !=
            std::wstring_view::npos) {
        return ProfilChecksum::BAD;
    }
    return profilFileCrc32(bytes, at) == stored ? ProfilChecksum::GOOD : ProfilChecksum::BAD;
}

// Something other than blanks after the root's closing tag: only the
// checksum line stands there, and where none was found whole, what is left
// is a checksum line cut short (the reader would skip it as a comment).
bool profilFileCutAfterRoot(const std::wstring& text) {
    const std::wstring closing = std::wstring(L"</") + ProfilFile::ROOT_NAME + L">";
    const std::size_t at = text.rfind(closing);
    return at != std::wstring::npos && text.find_first_not_of(L" \t\r\n", at + closing.size()) != std::wstring::npos;
}

// A profile file that may be read: its checksum (when it has one) matches
// and it is complete; root then holds it.
bool profilFileIntact(const std::string& bytes, Orvo::XMLNode& root, const std::wstring& path) {
    const ProfilChecksum checksum = profilFileChecksum(bytes);
    if (checksum == ProfilChecksum::BAD) {
        profilFileLog(Orvo::LOG_PRIORITY_ERROR, L"The profile file \"" + path + L"\" fails its checksum");
        return false;
    }
    const std::wstring text = Orvo::decodeConfigBytes(bytes);
    if (checksum == ProfilChecksum::NONE && profilFileCutAfterRoot(text)) {
        profilFileLog(Orvo::LOG_PRIORITY_ERROR,
                      L"The profile file \"" + path + L"\" is cut short: its checksum line is incomplete");
        return false;
    }
    return profilFilePlausible(text, root);
}

bool profilFileWriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

ProfilFile::ProfilFile(std::wstring enginePath) : path_(std::move(enginePath)) {}

std::wstring ProfilFile::defaultPath() { return Orvo::getAppInfo().getUserPath() + L"\\" + FILE_NAME; }

void ProfilFile::setStepHook(StepHook hook) { profilFileStepHook = std::move(hook); }

std::string ProfilFile::encode(const Orvo::XMLNode& root) {
    std::string bytes = "\xFF\xFE";
    Orvo::appendConfigUTF16(root, bytes, 0);
    platform::os::appendUtf16le(bytes, L"\n");
    platform::os::appendUtf16le(bytes, profilFileChecksumLine(profilFileCrc32(bytes, bytes.size())));
    return bytes;
}

ProfilFile::ReadState ProfilFile::readFile(const std::wstring& path, Orvo::XMLNode& root) const {
    if (!platform::os::fileExists(path)) return ReadState::MISSING;
    if (const auto size = platform::os::fileSize(path); size && *size > MAX_BYTES) {
        // Never read whole: no profile file the game writes comes near it.
        profilFileLog(Orvo::LOG_PRIORITY_ERROR, L"The profile file \"" + path + L"\" is too large (" +
                                                    std::to_wstring(*size) + L" bytes, at most " +
                                                    std::to_wstring(MAX_BYTES) + L" are read)");
        return ReadState::BAD;
    }
    std::string bytes;
    if (!profilFileReadBytes(platform::os::toNativePath(path), bytes)) return ReadState::BAD;
    return profilFileIntact(bytes, root, path) ? ReadState::GOOD : ReadState::BAD;
}

bool ProfilFile::moveAside(const std::wstring& path) const {
    const bool allowed = profilFileStepAllowed(ProfilFileStep::MOVE_ASIDE);
    const std::optional<std::wstring> kept = allowed ? platform::os::keepFileAside(path) : std::nullopt;
    if (!kept) {
        profilFileLog(Orvo::LOG_PRIORITY_FATAL, L"Cannot move the damaged profile file \"" + path + L"\" aside" +
                                                    (allowed ? L": " + profilFileErrno() : std::wstring()));
        return false;
    }
    profilFileLog(Orvo::LOG_PRIORITY_ERROR,
                  L"The profile file \"" + path + L"\" is damaged; kept as \"" + *kept + L"\"");
    return true;
}

ProfilLoadResult ProfilFile::load(Orvo::XMLNode& root) {
    root.clear();
    saveBlocked_ = false;
    const ReadState main = readFile(path_, root);
    if (main == ReadState::GOOD) return ProfilLoadResult::LOADED;
    if (main == ReadState::BAD && !moveAside(path_)) {
        // The damaged file stays where it is; saving over it is refused.
        saveBlocked_ = true;
        root.clear();
        return ProfilLoadResult::DAMAGED;
    }

    const ReadState backup = readFile(getBackupPath(), root);
    if (backup == ReadState::GOOD) {
        profilFileLog(Orvo::LOG_PRIORITY_ERROR, L"Profiles read from the backup \"" + getBackupPath() + L"\"");
        return ProfilLoadResult::FROM_BACKUP;
    }
    root.clear();
    if (backup == ReadState::BAD) {
        profilFileLog(Orvo::LOG_PRIORITY_ERROR, L"The profile backup \"" + getBackupPath() + L"\" is damaged too");
    }
    if (main == ReadState::MISSING && backup == ReadState::MISSING) return ProfilLoadResult::NO_FILE;
    // The damaged file was moved aside (the backup is only replaced by a
    // complete file), so the next save loses nothing.
    return ProfilLoadResult::DAMAGED;
}

bool ProfilFile::save(const Orvo::XMLNode& root) {
    if (saveBlocked_) {
        profilFileLog(Orvo::LOG_PRIORITY_ERROR,
                      L"Profiles not saved: \"" + path_ + L"\" could not be read and is kept as it is");
        return false;
    }
    if (const std::wstring problem = Orvo::findConfigSaveProblem(root); !problem.empty()) {
        profilFileLog(Orvo::LOG_PRIORITY_ERROR, L"Profiles not saved to \"" + path_ + L"\": " + problem);
        return false;
    }
    const std::string bytes = encode(root);
    const std::string target = platform::os::toNativePath(path_);
    const auto fail = [this](const std::wstring& what) {
        profilFileLog(Orvo::LOG_PRIORITY_ERROR,
                      L"Profiles not saved to \"" + path_ + L"\" (" + what + L"); the previous file is kept");
        return false;
    };

    // The file about to be replaced becomes the backup, but only an intact
    // one (complete, its checksum matching): a damaged file must not push
    // out a good backup.
    if (!profilFileStepAllowed(ProfilFileStep::BACKUP)) return fail(L"backup");
    {
        std::string old;
        Orvo::XMLNode ignored;
        if (platform::os::fileExists(path_) && profilFileReadBytes(target, old) &&
            profilFileIntact(old, ignored, path_) && !platform::os::writeFileAtomically(getBackupPath(), old)) {
            return fail(L"cannot write the backup");
        }
    }

    // A name of its own: a second writer (another program on the same
    // folder) can neither truncate nor rename this save's text.
    std::string temporary;
    const int fd = platform::os::createTemporaryBeside(target, temporary);
    if (fd < 0) return fail(L"cannot create a temporary file: " + profilFileErrno());
    if (!profilFileStepAllowed(ProfilFileStep::WRITE_TEMPORARY)) {
        // As a process killed in the middle of writing: half the text.
        profilFileWriteAll(fd, bytes.data(), bytes.size() / 2);
        ::close(fd);
        return fail(L"write");
    }
    if (!profilFileWriteAll(fd, bytes.data(), bytes.size())) {
        const std::wstring error = profilFileErrno();
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(L"write: " + error);
    }
    if (!profilFileStepAllowed(ProfilFileStep::SYNC)) {
        ::close(fd);
        return fail(L"sync");
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        ::unlink(temporary.c_str());
        return fail(L"sync: " + profilFileErrno());
    }
    if (!profilFileStepAllowed(ProfilFileStep::RENAME)) return fail(L"rename");
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::wstring error = profilFileErrno();
        ::unlink(temporary.c_str());
        return fail(L"rename: " + error);
    }
    platform::os::syncFolderOf(target);
    return true;
}

}  // namespace Solitaire

ORVO_REGISTER_TEST_RESET(Managers, [] { Solitaire::ProfilFile::setStepHook({}); })
