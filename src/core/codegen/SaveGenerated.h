#pragma once
// Writing the four generated texts under one base file name.

#include <chrono>
#include <string>

namespace quenlox {

/// The four generated texts as the bytes of their files (CR LF lines).
struct TGeneratedTexts {
    std::string CHeader;
    std::string CSource;
    std::string AsmSource;
    std::string AsmInclude;
};

/// How long a save waits for another save of the same base name to finish.
inline constexpr std::chrono::seconds kSaveLockWait{10};

/// Writes BASE.c, BASE.h, BASE.asm and BASE.inc, in this order, each atomically (the
/// base name's extension, if any, is replaced). The folder must exist. Saves of one base
/// name, from any process, are serialised by an exclusive lock on BASE.lock (created
/// beside them and left there), so each save publishes its four files as one set; a save
/// that waits longer than kSaveLockWait raises ""%s" is held by another save ...".
/// Raises "Cannot create file "%s". %s" for the first file that cannot be written (for
/// BASE.c when the folder is missing): the files before it stay written, the ones after
/// it are not written. Returns the confirmation "Files: ... saved sucsesfully." with the
/// names in the order .asm, .inc, .h, .c.
std::string SaveAllGeneratedCode(const std::string& baseFileName, const TGeneratedTexts& texts);

}  // namespace quenlox
