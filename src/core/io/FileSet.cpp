#include "io/FileSet.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "io/PosixFile.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

using posix::TFileDescriptor;

/// The largest record read back: three paths and four numbers per file.
constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;
/// The record's first line; version 1 does not carry the kept files' identities.
constexpr std::string_view kRecordHeader = "quenlox file set ";
constexpr std::uint64_t kRecordVersion = 2;

std::string Reason(int error) {
    return std::strerror(error);
}

[[noreturn]] void RaiseCannotCreate(const std::string& path, int error) {
    throw Error(msg::FormatCannotCreateFile(path, Reason(error)));
}

/// Device and inode of a directory entry: what tells a renamed temporary from the file it
/// replaced.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

TFileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<TFileIdentity> IdentityOf(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return IdentityOf(info);
}

/// One file of a replacement as the record names it.
struct TEntryState {
    std::string Target;     ///< the file replaced, links followed, as an absolute path
    std::string Temporary;  ///< the new bytes, until renamed over Target
    std::string Kept;       ///< the replaced file under another name; empty when there was none
    TFileIdentity Written;  ///< the temporary's identity
    /// The kept file's identity; unknown in a record of version 1.
    std::optional<TFileIdentity> KeptAs;
    bool InPlace() const { return IdentityOf(Target) == Written; }
    bool Waiting() const { return IdentityOf(Temporary) == Written; }
    /// Whether the kept file is still the one the save kept, so that it may be put back
    /// or removed.
    bool KeptIntact() const {
        if (Kept.empty())
            return false;
        const auto now = IdentityOf(Kept);
        return KeptAs ? now == KeptAs : now.has_value();
    }
};

void SyncFolders(const std::vector<TEntryState>& states) {
    std::set<std::string> folders;
    for (const TEntryState& state : states) folders.insert(posix::FolderOrCurrent(state.Target));
    for (const std::string& folder : folders) SyncFolderOf(folder + "/");
}

void RemoveKept(const TEntryState& state) {
    if (state.KeptIntact())
        ::unlink(state.Kept.c_str());
}

/// Removes what a replacement made beside the targets and no longer needs.
void RemoveLeftovers(const std::vector<TEntryState>& states) {
    for (const TEntryState& state : states) {
        if (state.Waiting())
            ::unlink(state.Temporary.c_str());
        RemoveKept(state);
    }
}

/// Puts the kept files back over every entry whose temporary is in place, and removes the
/// new files that replaced nothing. Returns whether every entry is back.
bool PutBack(std::vector<TEntryState>& states) {
    bool whole = true;
    for (auto state = states.rbegin(); state != states.rend(); ++state) {
        if (!state->InPlace())
            continue;
        const bool back = state->Kept.empty()
                              ? ::unlink(state->Target.c_str()) == 0
                              : state->KeptIntact() &&
                                    std::rename(state->Kept.c_str(), state->Target.c_str()) == 0;
        if (back)
            state->Kept.clear();
        whole = whole && back;
    }
    return whole;
}

void RemoveRecord(const std::string& recordPath) {
    ::unlink(recordPath.c_str());
    SyncFolderOf(recordPath);
}

bool IsImmutable(const std::string& path) {
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    int flags = 0;
    if (file.Get() < 0 || ::ioctl(file.Get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

/// `path` from the root, so that a record names the same files whatever folder the run
/// that reads it works in; as it is when the working folder is gone.
std::string Absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

/// The regular-file and immutability checks of every target, before anything is written;
/// the targets with their links followed, as absolute paths.
std::vector<std::string> CheckedTargets(const std::vector<TFileSetEntry>& entries) {
    std::vector<std::string> targets;
    for (const TFileSetEntry& entry : entries) {
        CheckRegularTarget(entry.Path);
        std::string target = Absolute(posix::FollowFinalLinks(entry.Path));
        if (WriteTargetKind(target) == TTargetKind::tkRegular) {
            // A write-protected file is not replaced behind its owner's back.
            if (::access(target.c_str(), W_OK) != 0)
                RaiseCannotCreate(entry.Path, errno);
            if (IsImmutable(target))
                RaiseCannotCreate(entry.Path, EPERM);
        }
        targets.push_back(std::move(target));
    }
    return targets;
}

/// Writes the entry's bytes to `fd`; false (errno set) when a write failed.
bool WriteEntry(int fd, const TFileSetEntry& entry) {
    if (!entry.Write)
        return posix::WriteAll(fd, entry.Bytes);
    bool written = true;
    int error = 0;
    entry.Write([&](std::string_view piece) {
        if (written && !posix::WriteAll(fd, piece)) {
            written = false;
            error = errno;
        }
    });
    errno = error;
    return written;
}

/// Writes and syncs the temporary of one entry and takes its identity; returns 0 or the
/// system's error.
int WriteTemporary(const std::string& target, const TFileSetEntry& entry, TEntryState& state) {
    TFileDescriptor file(posix::CreateTemporaryBeside(target, state.Temporary));
    if (file.Get() < 0) {
        state.Temporary.clear();
        return errno;
    }
    struct stat info;
    if (!posix::KeepPermissions(file.Get(), target) || !WriteEntry(file.Get(), entry) ||
        ::fsync(file.Get()) != 0 || ::fstat(file.Get(), &info) != 0 || !file.Close())
        return errno;
    state.Written = {static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
    return 0;
}

/// A synced copy of `source` under a new temporary name `copy`; returns 0 or the system's
/// error.
int CopyFile(const std::string& source, std::string& copy) {
    TFileDescriptor in(::open(source.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (in.Get() < 0)
        return errno;
    TFileDescriptor out(posix::CreateTemporaryBeside(source, copy));
    if (out.Get() < 0) {
        copy.clear();
        return errno;
    }
    if (!posix::KeepPermissions(out.Get(), source))
        return errno;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (!posix::WriteAll(out.Get(), std::string_view(buffer, static_cast<std::size_t>(n))))
            return errno;
    }
    return ::fsync(out.Get()) == 0 && out.Close() ? 0 : errno;
}

/// Keeps the file at `target` under another name (state.Kept) and takes its identity: a
/// hard link, or a copy where the file system has no hard links. Nothing is kept when
/// there is no file. Returns 0 or the system's error.
int KeepReplaced(const std::string& target, TEntryState& state) {
    if (WriteTargetKind(target) == TTargetKind::tkAbsent)
        return 0;
    std::string& kept = state.Kept;
    kept = posix::TemporaryNameBeside(target);
    int error = ::link(target.c_str(), kept.c_str()) == 0 ? 0 : -1;
    if (error != 0) {
        kept.clear();
        error = CopyFile(target, kept);
    }
    if (error == 0) {
        state.KeptAs = IdentityOf(kept);
        if (state.KeptAs)
            return 0;
        error = errno;
    }
    if (!kept.empty())
        ::unlink(kept.c_str());
    kept.clear();
    return error;
}

void AppendIdentity(std::string& out, const TFileIdentity& identity) {
    out += std::to_string(identity.Device) + " " + std::to_string(identity.Inode) + "\n";
}

void AppendField(std::string& out, std::string_view field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
    out += '\n';
}

std::string RecordText(const std::vector<TEntryState>& states) {
    std::string text(kRecordHeader);
    text += std::to_string(kRecordVersion) + "\n" + std::to_string(states.size()) + "\n";
    for (const TEntryState& state : states) {
        AppendField(text, state.Target);
        AppendField(text, state.Temporary);
        AppendField(text, state.Kept);
        AppendIdentity(text, state.Written);
        AppendIdentity(text, state.KeptAs.value_or(TFileIdentity{}));
    }
    return text;
}

/// Reads a record back; every field must be where RecordText put it.
class TRecordReader {
  public:
    explicit TRecordReader(std::string_view text) : FText(text) {}

    std::optional<std::vector<TEntryState>> Read() {
        if (!FText.starts_with(kRecordHeader))
            return std::nullopt;
        FText.remove_prefix(kRecordHeader.size());
        const auto version = Number('\n');
        if (!version || *version < 1 || *version > kRecordVersion)
            return std::nullopt;
        const auto count = Number('\n');
        if (!count || *count > 64)
            return std::nullopt;
        std::vector<TEntryState> states(*count);
        for (TEntryState& state : states) {
            const auto target = Field();
            const auto temporary = Field();
            const auto kept = Field();
            const auto written = Identity();
            if (!target || !temporary || !kept || !written || target->empty() || temporary->empty())
                return std::nullopt;
            state = {*target, *temporary, *kept, *written, std::nullopt};
            if (*version >= 2) {
                const auto keptAs = Identity();
                if (!keptAs)
                    return std::nullopt;
                if (!kept->empty())
                    state.KeptAs = keptAs;
            }
        }
        if (!FText.empty())
            return std::nullopt;
        return states;
    }

  private:
    std::optional<TFileIdentity> Identity() {
        const auto device = Number(' ');
        const auto inode = device ? Number('\n') : std::nullopt;
        if (!inode)
            return std::nullopt;
        return TFileIdentity{*device, *inode};
    }
    std::optional<std::uint64_t> Number(char end) {
        std::uint64_t value = 0;
        const auto [next, error] =
            std::from_chars(FText.data(), FText.data() + FText.size(), value);
        const auto used = static_cast<std::size_t>(next - FText.data());
        if (error != std::errc() || used == 0 || used >= FText.size() || FText[used] != end)
            return std::nullopt;
        FText.remove_prefix(used + 1);
        return value;
    }
    std::optional<std::string> Field() {
        const auto length = Number(':');
        if (!length || *length >= FText.size() || FText[*length] != '\n')
            return std::nullopt;
        std::string field(FText.substr(0, *length));
        FText.remove_prefix(*length + 1);
        return field;
    }

    std::string_view FText;
};

[[noreturn]] void RaiseUnusableRecord(const std::string& recordPath, std::string_view reason) {
    throw Error(msg::FormatUnusableSaveRecord(recordPath, reason));
}

/// Undoes a replacement whose renames failed or cannot be completed. The record goes once
/// every kept file is back; else it stays for the next try.
void Undo(std::vector<TEntryState>& states, const std::string& recordPath) {
    const bool whole = PutBack(states);
    SyncFolders(states);
    if (!whole)
        return;
    RemoveLeftovers(states);
    RemoveRecord(recordPath);
}

void Commit(const std::vector<TEntryState>& states, const std::string& recordPath) {
    SyncFolders(states);
    for (const TEntryState& state : states) RemoveKept(state);
    RemoveRecord(recordPath);
}

/// The temporaries of a write that failed before any rename, and the kept files, removed.
void Abandon(const std::vector<TEntryState>& states) {
    for (const TEntryState& state : states) {
        if (!state.Temporary.empty())
            ::unlink(state.Temporary.c_str());
        RemoveKept(state);
    }
}

std::optional<TFileIdentity> FolderIdentity(const std::string& path) {
    struct stat info;
    if (::stat(posix::FolderOrCurrent(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return IdentityOf(info);
}

/// Whether two paths name one entry of one folder, however the folder is spelt.
bool SameEntry(const std::string& a, const std::string& b) {
    if (FileNameOf(a) != FileNameOf(b))
        return false;
    const auto folder = FolderIdentity(a);
    return folder && folder == FolderIdentity(b);
}

/// Whether `name` is a temporary or a kept file that a replacement makes beside `target`:
/// in its folder, spelt as the record spells the target's, named as the temporaries are.
bool IsMadeBeside(const std::string& name, const std::string& target) {
    return FolderOf(name) == FolderOf(target) &&
           posix::TemporaryOwner(FileNameOf(name), FileNameOf(target)) > 0;
}

/// A record names only `targets` (each once), and beside each only names of the shape
/// this module makes: anything else is no record of a replacement of these files, and
/// nothing it names is touched.
bool NamesOnlyTheSet(const std::vector<TEntryState>& states,
                     const std::vector<std::string>& targets) {
    std::vector<bool> named(targets.size(), false);
    for (const TEntryState& state : states) {
        const auto target =
            std::find_if(targets.begin(), targets.end(),
                         [&](const std::string& path) { return SameEntry(state.Target, path); });
        if (target == targets.end())
            return false;
        const auto index = static_cast<std::size_t>(target - targets.begin());
        if (named[index] || !IsMadeBeside(state.Temporary, state.Target) ||
            state.Temporary == state.Kept ||
            (!state.Kept.empty() && !IsMadeBeside(state.Kept, state.Target)))
            return false;
        named[index] = true;
    }
    return true;
}

void Notify(const TFileSetObserver& observer, TFileSetStep step, std::size_t index) {
    if (observer)
        observer(step, index);
}

}  // namespace

void ReplaceFileSet(const std::vector<TFileSetEntry>& entries, const std::string& recordPath,
                    const TFileSetObserver& observer) {
    const std::vector<std::string> targets = CheckedTargets(entries);
    std::vector<TEntryState> states(entries.size());
    const auto abandon = [&states](const std::string& path, int error) {
        Abandon(states);
        RaiseCannotCreate(path, error);
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        states[i].Target = targets[i];
        if (const int error = WriteTemporary(targets[i], entries[i], states[i]))
            abandon(entries[i].Path, error);
        Notify(observer, TFileSetStep::fsWritten, i);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (const int error = KeepReplaced(states[i].Target, states[i]))
            abandon(entries[i].Path, error);
        if (!states[i].Kept.empty())
            Notify(observer, TFileSetStep::fsKept, i);
    }
    SyncFolders(states);
    if (const auto reason = TryWriteFileAtomic(recordPath, RecordText(states))) {
        Abandon(states);
        throw Error(msg::FormatCannotCreateFile(recordPath, *reason));
    }
    Notify(observer, TFileSetStep::fsRecorded, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Notify(observer, TFileSetStep::fsRenaming, i);
        if (std::rename(states[i].Temporary.c_str(), states[i].Target.c_str()) != 0) {
            const int error = errno;
            Undo(states, recordPath);
            RaiseCannotCreate(entries[i].Path, error);
        }
        Notify(observer, TFileSetStep::fsRenamed, i);
    }
    Commit(states, recordPath);
    Notify(observer, TFileSetStep::fsCommitted, 0);
}

bool RecoverFileSet(const std::string& recordPath, const std::vector<std::string>& targets) {
    if (!IdentityOf(recordPath))
        return false;
    std::string text;
    if (const auto reason = TryReadFile(recordPath, text, kMaxRecordBytes))
        RaiseUnusableRecord(recordPath, *reason);
    std::optional<std::vector<TEntryState>> read = TRecordReader(text).Read();
    if (!read)
        RaiseUnusableRecord(recordPath, msg::kSaveRecordNotARecord);
    std::vector<TEntryState>& states = *read;
    if (!NamesOnlyTheSet(states, targets))
        RaiseUnusableRecord(recordPath, msg::kSaveRecordForeignFiles);
    const bool complete = std::all_of(states.begin(), states.end(), [](const TEntryState& state) {
        return state.InPlace() || state.Waiting();
    });
    if (!complete) {
        Undo(states, recordPath);
        if (IdentityOf(recordPath))
            RaiseUnusableRecord(recordPath, msg::kSaveRecordKeptFileMissing);
        return true;
    }
    for (const TEntryState& state : states) {
        if (state.InPlace())
            continue;
        if (std::rename(state.Temporary.c_str(), state.Target.c_str()) != 0) {
            const int error = errno;
            Undo(states, recordPath);
            RaiseCannotCreate(state.Target, error);
        }
    }
    Commit(states, recordPath);
    return true;
}

}  // namespace quenlox
