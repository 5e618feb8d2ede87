#include "codegen/SaveGenerated.h"

#include <string>

#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

void WriteGeneratedFile(const std::string& path, const std::string& bytes) {
    if (auto reason = TryWriteFileAtomic(path, bytes))
        throw Error(msg::FormatCannotCreateFile(path, *reason));
}

}  // namespace

std::string SaveAllGeneratedCode(const std::string& baseFileName, const TGeneratedTexts& texts) {
    const std::string cFile = ChangeFileExt(baseFileName, ".c");
    const std::string hFile = ChangeFileExt(baseFileName, ".h");
    const std::string asmFile = ChangeFileExt(baseFileName, ".asm");
    const std::string incFile = ChangeFileExt(baseFileName, ".inc");
    WriteGeneratedFile(cFile, texts.CSource);
    WriteGeneratedFile(hFile, texts.CHeader);
    WriteGeneratedFile(asmFile, texts.AsmSource);
    WriteGeneratedFile(incFile, texts.AsmInclude);
    return msg::FormatFilesSaved(asmFile, incFile, hFile, cFile);
}

}  // namespace quenlox
