/*
 * Validates the names and comment texts a run is given, derives the names of the files it writes,
 * and refuses runs in which one file would overwrite another. File names are all derived from the
 * base name with a generated extension taken off, so the checks and the save agree on them.
 * Collisions are found by comparing file keys, built from the resolved path and the device and
 * inode, rather than by comparing spellings. The checks report a problem by throwing Error, with
 * the user's text escaped for display.
 */
#include "codegen/OutputNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "io/PosixFile.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

namespace fs = std::filesystem;

/// The keywords of C99 to C23, which cannot name a table; each between blanks.
constexpr std::string_view kCKeywords =
    " _Alignas _Alignof _Atomic _BitInt _Bool _Complex _Decimal128 _Decimal32 "
    "_Decimal64 _Generic _Imaginary _Noreturn _Static_assert _Thread_local alignas "
    "alignof auto bool break case char const constexpr continue default do double "
    "else enum extern false float for goto if inline int long nullptr register "
    "restrict return short signed sizeof static static_assert struct switch "
    "thread_local true typedef typeof typeof_unqual union unsigned void volatile "
    "while ";

/// For a name without blanks.
bool IsKeyword(std::string_view name) {
    // A hit counts only with a blank on both sides: "Bool" is found inside "_Bool", but the
    // character before it is an underscore, so the search goes on. The list starts and ends with a
    // blank, which keeps both neighbour reads in range. The name must not be empty, as an empty
    // one would match at position 0; IsCIdentifier rules that out first.
    for (auto pos = kCKeywords.find(name); pos != std::string_view::npos;
         pos = kCKeywords.find(name, pos + 1)) {
        if (kCKeywords[pos - 1] == ' ' && kCKeywords[pos + name.size()] == ' ')
            return true;
    }
    return false;
}

bool IsAsciiLetterOrUnderscore(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsControl(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters, which would refuse UTF-8 text.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

/// A name as a message shows it: printable ASCII as is, every other byte as \xNN, so a
/// line break in a name cannot break the message's line.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
            continue;
        }
        // Room for the backslash, the x, two hex digits and the terminating null.
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        out += escape;
    }
    return out;
}

/// The path as the file system resolves it, as far as it exists; lexically normalised
/// when even that fails.
fs::path Resolved(const std::string& path) {
    std::error_code error;
    // Made absolute first, because weakly_canonical may leave a relative path relative when none
    // of it exists, and it would then differ from the absolute spelling of the same file.
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return fs::path(path).lexically_normal();
    fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

/// What tells two names of one file: the resolved path, and device and inode when the
/// file exists. Taken once per name, since resolving costs a system call per component.
struct TFileKey {
    fs::path Path;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> Identity;

    explicit TFileKey(const std::string& name) : Path(Resolved(name)) {
        struct stat info;
        // stat follows symbolic links, so a link gets the identity of its target. When the call
        // fails, as for a file not yet created, Identity stays empty and the path alone decides.
        if (::stat(name.c_str(), &info) == 0)
            Identity.emplace(static_cast<std::uint64_t>(info.st_dev),
                             static_cast<std::uint64_t>(info.st_ino));
    }
    bool SameFileAs(const TFileKey& other) const {
        // Hard links have different paths but one identity. Testing that Identity is set keeps two
        // missing files, both with an empty one, from counting as the same file.
        return Path == other.Path || (Identity && Identity == other.Identity);
    }
};

std::vector<TFileKey> KeysOf(const std::vector<std::string>& names) {
    std::vector<TFileKey> keys;
    keys.reserve(names.size());
    for (const std::string& name : names) keys.emplace_back(name);
    return keys;
}

/// Raises "Writing "%s" would replace the input file "%s" ..." when `output` is one of
/// `inputs`.
void CheckNotInput(const std::string& output, const TFileKey& key,
                   const std::vector<std::string>& inputs, const std::vector<TFileKey>& inputKeys) {
    // The two vectors run in parallel: inputKeys[i] must be the key of inputs[i].
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (key.SameFileAs(inputKeys[i]))
            throw Error(msg::FormatOutputIsInput(Printable(output), Printable(inputs[i])));
}

}  // namespace

bool IsCIdentifier(const std::string& identifier) {
    if (identifier.empty() || !IsAsciiLetterOrUnderscore(identifier.front()))
        return false;
    const bool allValid = std::all_of(identifier.begin(), identifier.end(), [](char c) {
        return IsAsciiLetterOrUnderscore(c) || IsAsciiDigit(c);
    });
    return allValid && !IsKeyword(identifier);
}

void CheckIdentifier(const std::string& identifier) {
    if (identifier.empty())
        throw Error(std::string(msg::kIdentifierEmpty));
    if (!IsCIdentifier(identifier))
        throw Error(msg::FormatNotCIdentifier(Printable(identifier)));
}

std::string GeneratedBaseName(std::string_view baseFileName) {
    const auto slash = baseFileName.find_last_of('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const auto dot = baseFileName.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "v1.2/table" is returned whole. Only one
    // extension is ever removed: "ntc.asm.c" becomes "ntc.asm".
    if (dot == std::string_view::npos || dot < nameStart)
        return std::string(baseFileName);
    std::string extension(baseFileName.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    const bool generated =
        extension == ".c" || extension == ".h" || extension == ".asm" || extension == ".inc";
    return std::string(generated ? baseFileName.substr(0, dot) : baseFileName);
}

std::string GeneratedFileName(std::string_view baseFileName, std::string_view extension) {
    return GeneratedBaseName(baseFileName) + std::string(extension);
}

void CheckBaseFileName(const std::string& baseFileName) {
    if (baseFileName.empty())
        throw Error(std::string(msg::kBaseNameEmpty));
    const bool unnameable = std::any_of(baseFileName.begin(), baseFileName.end(), [](char c) {
        return c == '\\' || c == '"' || IsControl(c);
    });
    if (unnameable)
        throw Error(msg::FormatBaseNameNotIncludable(Printable(baseFileName)));
    const std::string name = FileNameOf(baseFileName);
    std::error_code error;
    // The error_code overload makes a path that does not exist count as no folder instead of
    // throwing.
    if (name.empty() || name == "." || name == ".." ||
        std::filesystem::is_directory(baseFileName, error))
        throw Error(msg::FormatBaseNameIsFolder(Printable(baseFileName)));
    // The length is measured on the name without its folder and generated extension, since the
    // limit applies to a single folder entry. A stem of 10 bytes counts as 14 with ".asm".
    const std::string stem = FileNameOf(GeneratedBaseName(baseFileName));
    if (stem.empty())
        throw Error(msg::FormatBaseNameOnlyExtension(Printable(baseFileName)));
    // .asm and .inc are the longest; the save's own files are named to fit (SaveLockFileName).
    const std::size_t longest = stem.size() + std::string_view(".asm").size();
    if (longest > posix::kMaxFileNameBytes)
        throw Error(
            msg::FormatBaseNameTooLong(Printable(baseFileName), posix::kMaxFileNameBytes, longest));
}

bool IsSafeCommentText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), IsControl) &&
           text.find("/*") == std::string_view::npos && text.find("*/") == std::string_view::npos;
}

void CheckCommentText(std::string_view field, std::string_view text) {
    if (!IsSafeCommentText(text))
        throw Error(
            msg::FormatUnsafeCommentText(std::string(field) + " \"" + Printable(text) + "\""));
}

void CheckPartNumber(const std::string& partNumber) {
    CheckCommentText(msg::kPartNumberField, partNumber);
}

void CheckWrittenFiles(const std::vector<TWrittenFile>& written,
                       const std::vector<std::string>& inputs) {
    const std::vector<TFileKey> inputKeys = KeysOf(inputs);
    std::vector<TFileKey> writtenKeys;
    for (const TWrittenFile& file : written) {
        // MayStream waives only the regular file test. A stream is still compared with the inputs
        // and with the other written files below.
        if (!file.MayStream || WriteTargetKind(file.Path) != TTargetKind::tkStream)
            CheckRegularTarget(file.Path);
        const TFileKey& key = writtenKeys.emplace_back(file.Path);
        CheckNotInput(file.Path, key, inputs, inputKeys);
        // The key just added is the last one, so stopping one short compares it with the earlier
        // files only and never with itself. writtenKeys[j] belongs to written[j], as one key is
        // added per file in order.
        for (std::size_t j = 0; j + 1 < writtenKeys.size(); ++j)
            if (key.SameFileAs(writtenKeys[j]))
                throw Error(msg::FormatWouldReplace(file.Role, Printable(file.Path),
                                                    written[j].Role, Printable(written[j].Path)));
    }
}

void CheckResultsFileIsNotOutput(const std::string& resultsFile, const std::string& baseFileName,
                                 std::string_view role) {
    // Compared with all the names a save can use, the lock and the record included, whichever
    // files the run selects.
    const TFileKey key(resultsFile);
    for (const std::string& output : SavedFileNames(baseFileName))
        if (key.SameFileAs(TFileKey(output)))
            throw Error(msg::FormatWouldReplace(role, Printable(resultsFile), kGeneratedFileRole,
                                                Printable(output)));
}

void CheckOutputIsNotInput(const std::string& output, const std::vector<std::string>& inputs) {
    CheckNotInput(output, TFileKey(output), inputs, KeysOf(inputs));
}

std::vector<std::string> GeneratedFileNames(std::string_view baseFileName,
                                            TOutputSelection selection) {
    std::vector<std::string> names;
    for (const char* extension : {".c", ".h", ".asm", ".inc"})
        names.push_back(GeneratedFileName(baseFileName, extension));
    // Relies on the order of the list above: the C source and header come first, so cutting it to
    // two leaves that pair.
    if (selection == TOutputSelection::osCOnly)
        names.resize(2);
    return names;
}

std::vector<std::string> SavedFileNames(const std::string& baseFileName) {
    std::vector<std::string> names = GeneratedFileNames(baseFileName);
    names.push_back(SaveLockFileName(baseFileName));
    names.push_back(SaveRecordFileName(baseFileName));
    return names;
}

namespace {

/// BASE + `suffix`, the name part cut short where that would not fit (io/PosixFile.h).
std::string FittingSaveFileName(const std::string& baseFileName, std::string_view suffix) {
    // With the extension removed, "ntc.c" and "ntc.h" lead to the same lock and record, so saves
    // that would write the same files meet at one lock. Only the last component is shortened; the
    // folder is put back unchanged.
    const std::string base = GeneratedBaseName(baseFileName);
    return FolderOf(base) + posix::FittingFileName(FileNameOf(base), suffix);
}

}  // namespace

std::string SaveLockFileName(const std::string& baseFileName) {
    return FittingSaveFileName(baseFileName, ".lock");
}

std::string SaveRecordFileName(const std::string& baseFileName) {
    return FittingSaveFileName(baseFileName, ".lock.journal");
}

std::vector<TWrittenFile> SavedFiles(const std::string& baseFileName) {
    std::vector<TWrittenFile> files;
    // MayStream keeps its default of false, so CheckWrittenFiles demands a regular or absent file
    // for each of these.
    for (std::string& name : SavedFileNames(baseFileName))
        files.push_back({std::move(name), kGeneratedFileRole});
    return files;
}

}  // namespace quenlox
