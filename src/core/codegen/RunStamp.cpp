/*
 * Folds the inputs of a run into one streaming XXH3 hash. The helpers for templates, configuration
 * and table all feed the stamp through Add, which hashes a length ahead of the bytes. Fields carry
 * no names, so the order of calls is part of the result and must stay fixed for stamps to agree.
 */
#include "codegen/RunStamp.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <charconv>
#include <cstdio>
#include <span>

#include "codegen/Templates.h"
#include "io/TextFile.h"
#include "model/SensorCharacteristic.h"

namespace quenlox {

struct TRunStamp::TState {
    XXH3_state_t Hash;
};

TRunStamp::TRunStamp() : FState(std::make_unique<TState>()) {
    XXH3_64bits_reset(&FState->Hash);
}

// Defined here because the unique_ptr can only delete TState where that type is complete.
TRunStamp::~TRunStamp() = default;

TRunStamp& TRunStamp::Add(std::string_view bytes) {
    // A fixed 64-bit length keeps the frame at 8 bytes whatever the width of size_t, and makes
    // even an empty field change the hash.
    const std::uint64_t length = bytes.size();
    XXH3_64bits_update(&FState->Hash, &length, sizeof length);
    XXH3_64bits_update(&FState->Hash, bytes.data(), bytes.size());
    return *this;
}

TRunStamp& TRunStamp::AddNumber(long double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::hex);
    return Add(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

TRunStamp& TRunStamp::AddInteger(std::int64_t value) {
    return Add(std::to_string(value));
}

std::string TRunStamp::Text() const {
    // Sixteen digits and the terminating null. Leading zeros are kept, so a hash of 0x2a gives
    // "000000000000002a". Taking the digest leaves the state as it was, so more fields can follow.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(XXH3_64bits_digest(&FState->Hash)));
    return text;
}

// No length is hashed in front, so this differs from a stamp given the same bytes through Add.
std::string ContentHash(std::string_view bytes) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(XXH3_64bits(bytes.data(), bytes.size())));
    return text;
}

void AddTemplates(TRunStamp& stamp, const std::string& folder, const TTemplateSet& set) {
    for (const std::string& path : TemplatePaths(folder, set)) {
        std::string bytes;
        // An unreadable template does not stop the stamp. The leading word keeps a failure reason
        // apart from a template with the same text.
        if (const auto reason = TryReadFile(path, bytes, kMaxTemplateFileBytes))
            stamp.Add("unreadable").Add(*reason);
        else
            stamp.Add("template").Add(bytes);
    }
}

void AddConfiguration(TRunStamp& stamp, const TThermistorConfiguration& configuration) {
    stamp.AddInteger(static_cast<int>(configuration.RepresentationForm()));
    stamp.AddInteger(configuration.CoefficientCount());
    for (int i = 0; i < configuration.CoefficientCount(); ++i)
        stamp.Add(configuration.CoefficientName(i)).AddNumber(configuration.CoefficientValue(i));
    // Enumerations are hashed by their numeric value, so renumbering one changes the stamps of
    // unchanged settings.
    stamp.AddInteger(static_cast<int>(configuration.ThermistorType))
        .AddInteger(static_cast<int>(configuration.InputTemperatureUnits))
        .AddInteger(static_cast<int>(configuration.ResultTemperatureUnits))
        .AddInteger(configuration.ADCResolution)
        .AddInteger(configuration.ADCType)
        .AddNumber(configuration.TempratureMin)
        .AddNumber(configuration.TempratureMax)
        .AddNumber(configuration.TemperatureSteps)
        .Add(configuration.Identifier)
        .Add(configuration.PartNumber)
        .AddInteger(static_cast<int>(configuration.ElementType));
    if (const auto& characteristic = configuration.Characteristic())
        stamp.Add(characteristic->Description())
            .AddInteger(static_cast<int>(characteristic->Kind()));
    else
        stamp.Add("coefficients");
}

void AddTable(TRunStamp& stamp, const TTableData& table) {
    // Each column is one field of raw doubles, so 0.0 and -0.0 give different stamps although they
    // compare equal.
    for (const std::span<const double> column :
         {table.CountedTemperatures(), table.CountedValues()})
        stamp.Add(
            std::string_view(reinterpret_cast<const char*>(column.data()), column.size_bytes()));
}

}  // namespace quenlox
