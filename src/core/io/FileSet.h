#pragma once
// Replacing several files as one unit: afterwards the files are either all the earlier
// ones or all the new ones, whatever fails and wherever the process stops.
//
// Every new file is first written and synced as a temporary beside its target; a
// failure there leaves the targets untouched. Then the replaced files are kept (as hard
// links, or copies where the file system has none), a record naming every temporary,
// target and kept file is made durable, and the temporaries are renamed over the targets
// one by one. A failed rename puts the kept files back. A process killed during the
// renames leaves the record: RecoverFileSet, run by the next writer of the set, completes
// the renames (every temporary was whole before the first rename) or, if that is no
// longer possible, puts the kept files back. Only then are the kept files and the record
// removed. The caller serialises the writers of one set (a lock).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/TextFile.h"

namespace quenlox {

/// One file of a set: where it goes and its bytes, given at once or, when Write is set, by
/// Write in pieces (it hands each to its sink, in order).
struct TFileSetEntry {
    std::string Path;
    std::string_view Bytes;
    std::function<void(const TTextSink& sink)> Write;
};

/// The moments of a replacement, in their order, for tests that stop the process or
/// disturb the files there.
enum class TFileSetStep : std::uint8_t {
    fsWritten,    ///< the temporary of entry `index` is written and synced
    fsKept,       ///< the file entry `index` replaces is kept (when there is one)
    fsRecorded,   ///< the record is durable (index 0)
    fsRenaming,   ///< entry `index` is about to be renamed into place
    fsRenamed,    ///< entry `index` is in place
    fsCommitted,  ///< every entry is in place and the record is gone (index 0)
};
using TFileSetObserver = std::function<void(TFileSetStep step, std::size_t index)>;

/// Replaces the files of `entries` as one unit (see above), the record being `recordPath`.
/// Symbolic links are written through. A replaced file's permission bits carry over.
/// Raises "Cannot create file "%s". %s" naming the entry (or the record) that failed and
/// the system's reason; the earlier files are then all in place, and no temporary, kept
/// file or record is left, unless putting a kept file back failed too: the record then
/// stays for RecoverFileSet. A target that is not a regular file raises "Cannot write
/// "%s": it is not a regular file", a write-protected one "Cannot create file "%s".
/// Permission denied" and an immutable or append-only one "... Operation not permitted",
/// before anything is written.
void ReplaceFileSet(const std::vector<TFileSetEntry>& entries, const std::string& recordPath,
                    const TFileSetObserver& observer = {});

/// Finishes the replacement that `recordPath` records, if there is such a record: the
/// temporaries not yet renamed are renamed into place, or, when one of the set is neither
/// in place nor waiting as its temporary, every kept file is put back. Then the kept
/// files, the temporaries and the record are removed. A kept file is put back or removed
/// only while it is the file the replacement kept (its device and inode), a temporary only
/// while it is the one written. Returns whether there was a record. Raises "Cannot create
/// file "%s". %s" when a rename fails (the record then stays), and "The record of an
/// unfinished save "%s" cannot be used (...) ..." for a record that is not one, or that
/// names any target but `targets` (the set's files, links followed; another spelling of
/// the same folder is the same) or any temporary or kept file not named as ReplaceFileSet
/// names them beside its target: nothing is touched then.
bool RecoverFileSet(const std::string& recordPath, const std::vector<std::string>& targets);

}  // namespace quenlox
