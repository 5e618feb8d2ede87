#pragma once
// Checks of the names that end up in the generated code or name its files, run before a
// sweep and before a save so that nothing is written under a name that cannot work.

#include <string>
#include <string_view>
#include <vector>

#include "codegen/CodeStyle.h"

namespace quenlox {

/// The base file name of the four outputs when none was chosen: "ADCLookUpTable", in the
/// working folder (the window) or beside the project file (a project).
inline constexpr std::string_view kDefaultBaseFileName = "ADCLookUpTable";

/// True for a C identifier that is no keyword: a letter or "_", then letters, digits and
/// "_" (ASCII only).
bool IsCIdentifier(const std::string& identifier);

/// Raises "The identifier is empty ..." or "The identifier '%s' is not a C identifier ..."
/// (bytes outside printable ASCII shown as \xNN escapes).
void CheckIdentifier(const std::string& identifier);

/// The name part of a base file name: `baseFileName` without a trailing ".c", ".h", ".asm"
/// or ".inc" (any case) in its last component. Every other dot is kept: "ntc-1.5k" stays
/// "ntc-1.5k", "probe.txt" stays "probe.txt", "probe.C" becomes "probe".
std::string GeneratedBaseName(std::string_view baseFileName);
/// GeneratedBaseName(baseFileName) + `extension` (".c", ".h", ".asm", ".inc", ".lock").
std::string GeneratedFileName(std::string_view baseFileName, std::string_view extension);

/// The generated files of `selection` under `baseFileName` in the order of writing: BASE.c
/// and BASE.h, then BASE.asm and BASE.inc unless the selection is the C pair.
std::vector<std::string> GeneratedFileNames(std::string_view baseFileName,
                                            TOutputSelection selection = TOutputSelection::osAll);

/// Raises, for a base name that cannot name the four files: "The base file name is empty
/// ..."; "The base file name "%s" names a folder ..." for one ending with "/", whose last
/// component is "." or "..", or that is an existing folder; "The base file name "%s" is
/// only an extension ..." for one whose name part is empty (".c"); "The base file name
/// "%s" contains a backslash, ..." for one that the generated C source's #include
/// "NAME.h" could not name (a backslash, a double quote or a control character); "The base
/// file name "%s" is too long ..." for one whose files' names would not fit in a folder
/// entry (posix::kMaxFileNameBytes).
void CheckBaseFileName(const std::string& baseFileName);

/// Raises "%s contains a control character, /* or */ ..." with `field` (e.g. "The part
/// number") and the text shown, for a text that goes into the generated files' comments:
/// it could end a comment or a line there and put its rest into the compiled code.
void CheckCommentText(std::string_view field, std::string_view text);
/// CheckCommentText of the part number.
void CheckPartNumber(const std::string& partNumber);
/// True for a text CheckCommentText accepts.
bool IsSafeCommentText(std::string_view text);

/// A file a run writes and what it is, for the messages ("generated file", "results
/// file", "project file"). A stream (a pipe or a character device) may be written into
/// when `MayStream`.
struct TWrittenFile {
    std::string Path;
    std::string_view Role;
    bool MayStream = false;
};

/// Checks every file a run writes before anything is written: each is a regular file or
/// does not exist ("Cannot write "%s": it is not a regular file"; a stream passes where
/// MayStream), none is one of `inputs` ("Writing "%s" would replace the input file "%s"
/// ..."), and no two are one file ("The %s "%s" would replace the %s "%s" ...", the later
/// one named first). Two names are one file when they have the same device and inode, or,
/// for a file that does not exist yet, the same canonical path.
void CheckWrittenFiles(const std::vector<TWrittenFile>& written,
                       const std::vector<std::string>& inputs);

/// Raises "The results file "%s" would replace the generated file "%s" ..." (`role` in
/// place of "results file") when `resultsFile` names one of the files a save under
/// `baseFileName` writes (SavedFileNames), also through another spelling of the same path
/// or a link to the same file.
void CheckResultsFileIsNotOutput(const std::string& resultsFile, const std::string& baseFileName,
                                 std::string_view role = "results file");

/// Raises "Writing "%s" would replace the input file "%s" ..." when `output` names one of
/// `inputs` (the files a run reads), also through another spelling or a link.
void CheckOutputIsNotInput(const std::string& output, const std::vector<std::string>& inputs);

/// The files a save under `baseFileName` writes: BASE.c, .h, .asm, .inc, its lock and the
/// record of an unfinished save (SaveLockFileName, SaveRecordFileName).
std::vector<std::string> SavedFileNames(const std::string& baseFileName);
/// The four generated files and the save's own files as TWrittenFile ("generated file").
std::vector<TWrittenFile> SavedFiles(const std::string& baseFileName);

/// The lock of the saves of `baseFileName`, BASE.lock, and the record of a save during its
/// renames, BASE.lock.journal (codegen/SaveGenerated.h). For a base name so long that these
/// would not fit in a file name, its name part is cut short and marked with a hash
/// (posix::FittingFileName).
std::string SaveLockFileName(const std::string& baseFileName);
std::string SaveRecordFileName(const std::string& baseFileName);

/// The roles of TWrittenFile.
inline constexpr std::string_view kGeneratedFileRole = "generated file";
inline constexpr std::string_view kResultsFileRole = "results file";
inline constexpr std::string_view kProjectFileRole = "project file";
inline constexpr std::string_view kDependencyFileRole = "dependency file";

}  // namespace quenlox
