#pragma once
// Writing the four generated texts under one base file name.

#include <string>

namespace quenlox {

/// The four generated texts as the bytes of their files (CR LF lines).
struct TGeneratedTexts {
    std::string CHeader;
    std::string CSource;
    std::string AsmSource;
    std::string AsmInclude;
};

/// Writes BASE.c, BASE.h, BASE.asm and BASE.inc, in this order, each atomically (the
/// base name's extension, if any, is replaced). The folder must exist. Raises "Cannot
/// create file "%s". %s" for the first file that cannot be written: the files before it
/// stay written, the ones after it are not written. Returns the confirmation "Files: ...
/// saved sucsesfully." with the names in the order .asm, .inc, .h, .c.
std::string SaveAllGeneratedCode(const std::string& baseFileName, const TGeneratedTexts& texts);

}  // namespace quenlox
