#pragma once
// Folders of the process and of the user. Engine paths use backslashes;
// functions here take and return engine-style paths unless they say "native".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::os {

// Engine path (backslashes) <-> native path ("/"). No case resolution here.
std::string toNativePath(const std::wstring& enginePath);
std::wstring fromNativePath(const std::string& nativePath);

// The current working folder as an engine path (absolute, "\" separated,
// e.g. "\home\me\brannik"; no trailing separator).
std::wstring currentFolder();
bool setCurrentFolder(const std::wstring& enginePath);

// The running program's own file as an engine path.
std::wstring programPath();

// Environment look-up; tests inject their own table. An empty function
// restores the process environment.
std::optional<std::string> getEnvironment(const std::string& name);
void setEnvironmentSource(std::function<std::optional<std::string>(const std::string&)> source);

// The base folder of a user-path mode, as an engine path without a trailing
// separator: 0 the user's home ($HOME), 1 the user's data folder
// ($XDG_DATA_HOME, else $HOME/.local/share), 2 the folder shared by all users
// (the first entry of $XDG_DATA_DIRS, else /usr/local/share). Empty when it
// cannot be determined or the mode is not 0-2.
std::wstring userBaseFolder(int mode);

// Creates the folder and every missing parent. True when the folder exists
// afterwards.
bool createFolders(const std::wstring& enginePath);
bool folderExists(const std::wstring& enginePath);
bool fileExists(const std::wstring& enginePath);

// The size in bytes of a plain file; nothing when it is missing, a folder
// or cannot be examined.
std::optional<std::uintmax_t> fileSize(const std::wstring& enginePath);

// Renames a file the program cannot use (damaged, too large) out of the way,
// beside itself: "<name>.corrupt-<seconds since 1970>", with "-<n>" added
// while that name is taken. Returns the new engine path, or nothing (errno
// set) when the rename failed; the file is never deleted.
std::optional<std::wstring> keepFileAside(const std::wstring& enginePath);

// Writes bytes to a temporary file in the target's folder, checks every write
// and the close, then renames it over the target. False (and the target left
// untouched) on any failure.
bool writeFileAtomically(const std::wstring& enginePath, const std::string& bytes);
// Creates a new, empty file beside the native target under a name no file
// has ("<target>.tmp<process id>_<n>"), with O_EXCL so that a file someone
// else is writing is never opened; the descriptor is open for writing. -1
// (errno set) on failure.
int createTemporaryBeside(const std::string& nativeTarget, std::string& nativeTemporary);
// Deletes what createTemporaryBeside made in the folder and a process that
// was stopped while writing left behind: plain files named
// "<name>.tmp<process id>_<n>". Only for a folder this program holds the
// lock of (see FolderLock), before it writes there itself. Returns the
// names deleted.
std::vector<std::string> removeLeftTemporaries(const std::wstring& enginePath);
// Flushes the folder that holds the native path to disk, so a rename into
// it survives a power cut; a folder that cannot be opened is left alone.
void syncFolderOf(const std::string& nativePath);

// An advisory lock (flock) on a folder, held while the object lives. A
// second lock on the same folder, from this process or another, is refused,
// so two running programs cannot both write the files kept in it. The lock
// goes with the process, however it ends.
class FolderLock {
public:
    // Null when the folder cannot be opened or another holder has it.
    static std::unique_ptr<FolderLock> tryLock(const std::wstring& enginePath);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform::os
