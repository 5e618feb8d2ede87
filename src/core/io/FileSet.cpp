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
#include <optional>
#include <set>
#include <utility>

#include "io/PosixFile.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

using posix::TFileDescriptor;

/// The largest record read back: four paths and two numbers per file.
constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;
constexpr std::string_view kRecordHeader = "quenlox file set 1\n";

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

std::optional<TFileIdentity> IdentityOf(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return TFileIdentity{static_cast<std::uint64_t>(info.st_dev),
                         static_cast<std::uint64_t>(info.st_ino)};
}

/// One file of a replacement as the record names it.
struct TEntryState {
    std::string Target;     ///< the file replaced, links followed
    std::string Temporary;  ///< the new bytes, until renamed over Target
    std::string Kept;       ///< the replaced file under another name; empty when there was none
    TFileIdentity Written;  ///< the temporary's identity
    bool InPlace() const { return IdentityOf(Target) == Written; }
    bool Waiting() const { return IdentityOf(Temporary) == Written; }
};

void SyncFolders(const std::vector<TEntryState>& states) {
    std::set<std::string> folders;
    for (const TEntryState& state : states) folders.insert(posix::FolderOrCurrent(state.Target));
    for (const std::string& folder : folders) SyncFolderOf(folder + "/");
}

/// Removes what a replacement made beside the targets and no longer needs.
void RemoveLeftovers(const std::vector<TEntryState>& states) {
    for (const TEntryState& state : states) {
        if (state.Waiting())
            ::unlink(state.Temporary.c_str());
        if (!state.Kept.empty())
            ::unlink(state.Kept.c_str());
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
                              : std::rename(state->Kept.c_str(), state->Target.c_str()) == 0;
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

/// The regular-file and immutability checks of every target, before anything is written.
std::vector<std::string> CheckedTargets(const std::vector<TFileSetEntry>& entries) {
    std::vector<std::string> targets;
    for (const TFileSetEntry& entry : entries) {
        CheckRegularTarget(entry.Path);
        std::string target = posix::FollowFinalLinks(entry.Path);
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

/// Writes and syncs the temporary of one entry and takes its identity; returns 0 or the
/// system's error.
int WriteTemporary(const std::string& target, std::string_view bytes, TEntryState& state) {
    TFileDescriptor file(posix::CreateTemporaryBeside(target, state.Temporary));
    if (file.Get() < 0) {
        state.Temporary.clear();
        return errno;
    }
    struct stat info;
    if (!posix::KeepPermissions(file.Get(), target) || !posix::WriteAll(file.Get(), bytes) ||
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

/// Keeps the file at `target` under another name `kept`: a hard link, or a copy where the
/// file system has no hard links. Nothing is kept when there is no file. Returns 0 or the
/// system's error.
int KeepReplaced(const std::string& target, std::string& kept) {
    if (WriteTargetKind(target) == TTargetKind::tkAbsent)
        return 0;
    kept = posix::TemporaryNameBeside(target);
    if (::link(target.c_str(), kept.c_str()) == 0)
        return 0;
    kept.clear();
    const int error = CopyFile(target, kept);
    if (error != 0 && !kept.empty()) {
        ::unlink(kept.c_str());
        kept.clear();
    }
    return error;
}

void AppendField(std::string& out, std::string_view field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
    out += '\n';
}

std::string RecordText(const std::vector<TEntryState>& states) {
    std::string text(kRecordHeader);
    text += std::to_string(states.size()) + "\n";
    for (const TEntryState& state : states) {
        AppendField(text, state.Target);
        AppendField(text, state.Temporary);
        AppendField(text, state.Kept);
        text +=
            std::to_string(state.Written.Device) + " " + std::to_string(state.Written.Inode) + "\n";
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
        const auto count = Number('\n');
        if (!count || *count > 64)
            return std::nullopt;
        std::vector<TEntryState> states(*count);
        for (TEntryState& state : states) {
            const auto target = Field();
            const auto temporary = Field();
            const auto kept = Field();
            const auto device = Number(' ');
            const auto inode = Number('\n');
            if (!target || !temporary || !kept || !device || !inode || target->empty() ||
                temporary->empty())
                return std::nullopt;
            state = {*target, *temporary, *kept, {*device, *inode}};
        }
        if (!FText.empty())
            return std::nullopt;
        return states;
    }

  private:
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
    for (const TEntryState& state : states)
        if (!state.Kept.empty())
            ::unlink(state.Kept.c_str());
    RemoveRecord(recordPath);
}

/// The temporaries of a write that failed before any rename, and the kept files, removed.
void Abandon(const std::vector<TEntryState>& states) {
    for (const TEntryState& state : states) {
        if (!state.Temporary.empty())
            ::unlink(state.Temporary.c_str());
        if (!state.Kept.empty())
            ::unlink(state.Kept.c_str());
    }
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
        if (const int error = WriteTemporary(targets[i], entries[i].Bytes, states[i]))
            abandon(entries[i].Path, error);
        Notify(observer, TFileSetStep::fsWritten, i);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (const int error = KeepReplaced(states[i].Target, states[i].Kept))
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

bool RecoverFileSet(const std::string& recordPath) {
    if (!IdentityOf(recordPath))
        return false;
    std::string text;
    if (const auto reason = TryReadFile(recordPath, text, kMaxRecordBytes))
        RaiseUnusableRecord(recordPath, *reason);
    std::optional<std::vector<TEntryState>> read = TRecordReader(text).Read();
    if (!read)
        RaiseUnusableRecord(recordPath, msg::kSaveRecordNotARecord);
    std::vector<TEntryState>& states = *read;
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
