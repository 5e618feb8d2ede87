#include "codegen/TableFormat.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr int kValueWidth = 6;
constexpr int kCValuesPerLine = 8;
constexpr int kAsmValuesPerLine = 8;
constexpr int kAsmWordPairsPerLine = 5;

bool IsWordPairType(TCType type) {
    return type == TCType::ctLong || type == TCType::ctDword;
}

/// "%6d" of `value`, appended.
void AppendPadded(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto length = static_cast<int>(result.ptr - buffer);
    if (length < kValueWidth)
        out.append(static_cast<std::size_t>(kValueWidth - length), ' ');
    out.append(buffer, result.ptr);
}

void AppendWords(std::string& out, long double value) {
    const auto low32 = static_cast<std::uint32_t>(RoundToInt64(value));
    AppendPadded(out, low32 >> 16);
    out += ", ";
    AppendPadded(out, low32 & 0xFFFFu);
}

}  // namespace

std::int64_t ReducedTableValue(TCType type, long double value) {
    const std::int64_t rounded = RoundToInt64(value);
    switch (type) {
        case TCType::ctChar:
            return static_cast<std::int8_t>(rounded);
        case TCType::ctByte:
            return static_cast<std::uint8_t>(rounded);
        case TCType::ctInt:
            return static_cast<std::int16_t>(rounded);
        case TCType::ctWord:
            return static_cast<std::uint16_t>(rounded);
        case TCType::ctLong:
        case TCType::ctDword:
            return static_cast<std::int32_t>(rounded);
    }
    throw Error(std::string(msg::kUnknownError));
}

void AppendTableValue(std::string& out, TCType type, long double value) {
    AppendPadded(out, ReducedTableValue(type, value));
}

std::string FormatTableValue(TCType type, long double value) {
    std::string out;
    AppendTableValue(out, type, value);
    return out;
}

std::string FormatTableValueWords(long double value) {
    std::string out;
    AppendWords(out, value);
    return out;
}

std::string_view AsmDataDirective(TCType type) {
    switch (type) {
        case TCType::ctChar:
        case TCType::ctByte:
            return "DB";
        case TCType::ctInt:
        case TCType::ctWord:
        case TCType::ctLong:
        case TCType::ctDword:
            return "DW";
    }
    return "";
}

std::string BuildCTableText(const TTableData& table, TCType type) {
    std::string out;
    const int n = table.Count;
    out.reserve(static_cast<std::size_t>(n) * 8 + 8);
    for (int i = 0; i < n; ++i) {
        if (i % kCValuesPerLine == 0)
            out += "    ";
        AppendTableValue(out, type, table.GetValue(i));
        if (i == n - 1) {
            out += '\n';
            break;
        }
        out += ',';
        if (i % kCValuesPerLine == kCValuesPerLine - 1)
            out += '\n';
    }
    return out;
}

std::string BuildAsmTableText(const TTableData& table, TCType type) {
    const std::string_view directive = AsmDataDirective(type);
    const bool words = IsWordPairType(type);
    const int perLine = words ? kAsmWordPairsPerLine : kAsmValuesPerLine;
    std::string out;
    const int n = table.Count;
    out.reserve(static_cast<std::size_t>(n) * (words ? 18 : 10) + 8);
    for (int i = 0; i < n; ++i) {
        if (i % perLine == 0) {
            out += "  ";
            out += directive;
            out += "  ";
        }
        out += "  ";
        if (words)
            AppendWords(out, table.GetValue(i));
        else
            AppendTableValue(out, type, table.GetValue(i));
        if (i == n - 1)
            break;
        out += i % perLine == perLine - 1 ? '\n' : ',';
    }
    return out;
}

}  // namespace quenlox
