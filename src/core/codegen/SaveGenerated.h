#pragma once
// Writing the four generated texts under one base file name, as one unit.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "codegen/CodeStyle.h"
#include "codegen/GeneratedText.h"
#include "io/FileSet.h"

namespace quenlox {

/// The four generated texts as the bytes of their files.
struct TGeneratedTexts {
    TGeneratedText CHeader;
    TGeneratedText CSource;
    TGeneratedText AsmSource;
    TGeneratedText AsmInclude;
};

/// How long a save waits for another save of the same base name to finish.
inline constexpr std::chrono::seconds kSaveLockWait{10};

/// Writes BASE.c, BASE.h, BASE.asm and BASE.inc (GeneratedFileName, codegen/OutputNames.h)
/// as one unit: afterwards the four files are all the earlier ones or all the new ones,
/// whatever fails and wherever the process stops (io/FileSet.h). The folder must exist.
/// Saves of one base name, from any process, are serialised by an exclusive lock on
/// BASE.lock (SaveLockFileName, created beside them and left there); a save that waits
/// longer than kSaveLockWait, or past the end of the current thread's time limit
/// (util/StopToken.h), raises ""%s" is held by another save ..." naming the lock and the
/// wait. A lock file that cannot be made raises "Cannot create file "%s". %s" naming it and
/// the system's reason. Under the lock, a save first finishes a save that a stopped
/// process left unfinished (RecoverUnfinishedSave) and removes the temporaries of stopped
/// saves. Raises "Cannot write "%s": it is not a
/// regular file" for an output, the lock or the record that is a folder, device, pipe or
/// socket, before anything is written, and "Cannot create file "%s". %s" naming the file
/// that failed (BASE.c when the folder is missing); the earlier files then stay as they
/// were. A file that already holds exactly its new bytes is left untouched, its time stamp
/// too, so that a regeneration that changes nothing makes a build recompile nothing.
/// With TOutputSelection::osCOnly only BASE.c and BASE.h are written. `observer` sees the
/// steps of the replacement of the files that change (for tests). Returns the
/// confirmation "Files: ... saved successfully." with the names in the order .asm, .inc,
/// .h, .c (.h, .c for the C pair).
std::string SaveAllGeneratedCode(const std::string& baseFileName, const TGeneratedTexts& texts,
                                 const TFileSetObserver& observer = {},
                                 TOutputSelection outputs = TOutputSelection::osAll);

/// The generated files of a save under `baseFileName` that do not hold exactly `texts`
/// (missing ones included), in the order .c, .h, .asm, .inc: what a save would write.
/// Reads only; raises nothing (a file that cannot be read differs).
std::vector<std::string> DifferingGeneratedFiles(
    const std::string& baseFileName, const TGeneratedTexts& texts,
    TOutputSelection outputs = TOutputSelection::osAll);

/// Under the save lock of `baseFileName`, completes or undoes a save of it that a process
/// stopped during its renames (its record is SaveRecordFileName), and removes the
/// temporaries of stopped saves; after it the four files are whole from one run. Returns
/// whether a save was unfinished. Does nothing (and takes no lock) when the folder of the
/// base name does not exist. Raises as SaveAllGeneratedCode, or "The record of an
/// unfinished save ..." for a record that cannot be used.
bool RecoverUnfinishedSave(const std::string& baseFileName);

/// The record of an unfinished save of `baseFileName`, when one is there; looked at
/// without the lock, changes nothing.
std::optional<std::string> UnfinishedSaveRecord(const std::string& baseFileName);

}  // namespace quenlox
