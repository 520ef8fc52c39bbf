#pragma once
// The file that keeps every profile and the highscores ("profile.prf" in the
// user folder), read and written safely:
// - a save writes a temporary file of its own beside the target (a new name
//   each time, never an existing file), flushes it to disk and renames it
//   over the target, so the target is always either the old or
//   the new file; the file it replaces is kept as "profile.prf.bak";
// - the file ends in a checksum line (a comment to the reader) that the
//   load verifies, so damage by even one byte is noticed; files written
//   before the checksum are read as they are;
// - a load tells "no file" from "a file that is there but damaged"; a
//   damaged file is moved aside ("profile.prf.corrupt-<time>") and the
//   backup is read in its place, so nothing the player had is overwritten.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/xml_node.h"

namespace Solitaire {

// The steps that change files: those of a save, in order, and moving a
// damaged file aside when loading. A test hook may make any of them fail, as
// a failing disk or a killed process would.
enum class ProfilFileStep : int32_t {
    BACKUP = 0,           // the current file copied to the backup
    WRITE_TEMPORARY = 1,  // the new text written to the temporary file
    SYNC = 2,             // the temporary file flushed to disk and closed
    RENAME = 3,           // the temporary file renamed over the target
    MOVE_ASIDE = 4,       // loading: a damaged file renamed out of the way
};

enum class ProfilLoadResult : int32_t {
    NO_FILE = 0,      // neither the file nor a backup: a first start
    LOADED = 1,       // the file was read
    FROM_BACKUP = 2,  // the file was damaged or missing; the backup was read
    DAMAGED = 3,      // a file was there but nothing readable: not loaded
};

class ProfilFile {
public:
    static constexpr wchar_t FILE_NAME[] = L"profile.prf";
    static constexpr wchar_t ROOT_NAME[] = L"PROFILE";
    // A larger file is not read but kept aside as damaged: the profiles of
    // a long-time player with a saved game in every variant take well
    // under a megabyte.
    static constexpr std::uintmax_t MAX_BYTES = 64u << 20;

    // enginePath: the file's full engine path.
    explicit ProfilFile(std::wstring enginePath);

    // The user folder's "profile.prf".
    static std::wstring defaultPath();

    const std::wstring& getPath() const { return path_; }
    std::wstring getBackupPath() const { return path_ + L".bak"; }

    // Reads the file into root (cleared first). Damaged: the file is moved
    // aside and the backup tried; every such event is logged.
    ProfilLoadResult load(Orvo::XMLNode& root);

    // Writes root as UTF-16LE with byte-order mark. False, with a log line,
    // when any step failed; the previous file then stays as it was. Refused
    // after a load that found a damaged file it could not move aside.
    bool save(const Orvo::XMLNode& root);

    // The bytes save writes for root, the checksum line included.
    static std::string encode(const Orvo::XMLNode& root);

    // Tests: called before each step; false makes the step fail (WRITE_TEMPORARY
    // then leaves half the text in the temporary file, as a killed process
    // would). Empty: every step runs.
    using StepHook = std::function<bool(ProfilFileStep step)>;
    static void setStepHook(StepHook hook);

private:
    enum class ReadState { MISSING, GOOD, BAD };
    ReadState readFile(const std::wstring& path, Orvo::XMLNode& root) const;
    bool moveAside(const std::wstring& path) const;

    std::wstring path_;
    bool saveBlocked_ = false;
};

}  // namespace Solitaire
