#pragma once
// Checks of the names that end up in the generated code or name its files, run before a
// sweep and before a save so that nothing is written under a name that cannot work.

#include <string>
#include <string_view>
#include <vector>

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

/// Raises "The base file name "%s" ..." for a name that the generated C source's
/// #include "NAME.h" could not name: one with a backslash, a double quote or a control
/// character (a line break among them).
void CheckBaseFileName(const std::string& baseFileName);

/// Raises "The results file "%s" would replace "%s" ..." when `resultsFile` names one of
/// the files a save under `baseFileName` writes (BASE.c, .h, .asm, .inc and BASE.lock),
/// also through another spelling of the same path or a link to the same file.
void CheckResultsFileIsNotOutput(const std::string& resultsFile, const std::string& baseFileName);

/// Raises "Writing "%s" would replace the input file "%s" ..." when `output` names one of
/// `inputs` (the files a run reads), also through another spelling or a link.
void CheckOutputIsNotInput(const std::string& output, const std::vector<std::string>& inputs);

/// The files a save under `baseFileName` writes: BASE.c, .h, .asm, .inc and BASE.lock.
std::vector<std::string> SavedFileNames(const std::string& baseFileName);

}  // namespace quenlox
