/*
 * Turns typed texts, project pairs and data files into the characteristic, coefficients or
 * measured table that the thermistor model works with. For the typed forms one fixed order of
 * inputs ties names, default texts, stored texts and parsed values together, and a position in
 * that order also gives the grid row named in an error. Measured pairs are checked, sorted by
 * temperature and stored, then fitted, and the fitted curve is attached to the configuration. A
 * cached reading of a data file tells whether it still matches a set of pairs.
 */
#include "flow/CharacteristicInput.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "io/Csv.h"
#include "model/CallendarVanDusen.h"
#include "model/MeasuredDataFile.h"
#include "model/SiliconPtc.h"
#include "model/SteinhartHartCharacteristic.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

// The order in these arrays is a contract: IsResistanceInput, DefaultInputTexts, InputTexts and
// the values[] indexes in InputFormCharacteristic all count on it, so a change here must be made
// there too.
constexpr const char* kBetaInputNames[] = {"R0", "T0", "B"};
constexpr const char* kPointsInputNames[] = {"T1", "R1", "T2", "R2", "T3", "R3"};
constexpr const char* kRtdInputNames[] = {"R0", "A", "B", "C"};
constexpr const char* kKtyInputNames[] = {"R25", "A", "B", "t_ref"};
constexpr const char* kDefaultReferenceText = "25";
constexpr const char* kIec60751Texts[] = {"3.9083e-3", "-5.775e-7", "-4.183e-12"};
/// The value column of the coefficient grid, counted from 1.
constexpr int kValueColumn = 2;

std::vector<std::string> Texts(const TProjectNumber& first, const TProjectNumber& second,
                               const TProjectNumber& third, const TProjectNumber& fourth) {
    return {first.Text, second.Text, third.Text, fourth.Text};
}

// Replaces the conversion's own error with one that names the input and its cell. Input 2 of the
// RTD form, for example, is reported as B at row 3, column 2.
long double ReadInput(TRepresentationForm form, std::span<const std::string> texts,
                      std::size_t input, char decimalSeparator) {
    const std::string& text = texts[input];
    try {
        return IsResistanceInput(form, input) ? StrToResistance(text, decimalSeparator)
                                              : StrToFloatAnySep(text, decimalSeparator);
    } catch (const Error&) {
        throw Error(msg::FormatIncorrectInput(InputNames(form)[input]),
                    TTextPosition{static_cast<int>(input) + 1, kValueColumn});
    }
}

}  // namespace

std::span<const char* const> InputNames(TRepresentationForm form) {
    switch (form) {
        case TRepresentationForm::rfBeta:
            return kBetaInputNames;
        case TRepresentationForm::rfPoints:
            return kPointsInputNames;
        case TRepresentationForm::rfRtd:
            return kRtdInputNames;
        case TRepresentationForm::rfKty:
            return kKtyInputNames;
        // The empty span is what makes IsInputForm false for the remaining forms.
        default:
            return {};
    }
}

std::vector<std::string> DefaultInputTexts(TRepresentationForm form) {
    std::vector<std::string> texts(InputNames(form).size());
    if (form == TRepresentationForm::rfBeta)
        texts[1] = kDefaultReferenceText;
    if (form == TRepresentationForm::rfKty)
        texts[3] = kDefaultReferenceText;
    // Index 0 is R0, which has no default, so A, B and C go to indexes 1 to 3.
    if (form == TRepresentationForm::rfRtd)
        std::copy(std::begin(kIec60751Texts), std::end(kIec60751Texts), texts.begin() + 1);
    return texts;
}

// The index must lie within InputNames(form); the form is not checked, so index 0 gives true even
// for a form without inputs.
bool IsResistanceInput(TRepresentationForm form, std::size_t index) {
    // The first input of the beta, RTD and KTY forms, every second one of the three points.
    return form == TRepresentationForm::rfPoints ? index % 2 == 1 : index == 0;
}

bool IsInputForm(TRepresentationForm form) {
    return !InputNames(form).empty();
}

bool IsDataForm(TRepresentationForm form) {
    return form == TRepresentationForm::rfTable || form == TRepresentationForm::rfRtTable;
}

std::vector<std::string> InputTexts(const TCharacteristicInput& characteristic) {
    switch (characteristic.Form) {
        case TRepresentationForm::rfBeta:
            return {characteristic.Beta.R0.Text, characteristic.Beta.T0.Text,
                    characteristic.Beta.B.Text};
        case TRepresentationForm::rfPoints: {
            std::vector<std::string> texts;
            for (const TMeasuredPoint& point : characteristic.Points) {
                texts.push_back(point.Temperature.Text);
                texts.push_back(point.Resistance.Text);
            }
            return texts;
        }
        case TRepresentationForm::rfRtd: {
            const TRtdInput& rtd = characteristic.Rtd;
            // The standard coefficients are supplied as texts, so they go through the same parsing
            // as typed ones.
            if (!rtd.Coefficients)
                return {rtd.R0.Text, kIec60751Texts[0], kIec60751Texts[1], kIec60751Texts[2]};
            const auto& c = *rtd.Coefficients;
            return Texts(rtd.R0, c[0], c[1], c[2]);
        }
        case TRepresentationForm::rfKty: {
            const TKtyInput& kty = characteristic.Kty;
            return Texts(kty.R25, kty.A, kty.B, kty.TRef);
        }
        default:
            return {};
    }
}

void StoreCoefficient(TThermistorConfiguration& configuration, int index, std::string_view text,
                      char decimalSeparator) {
    // The value is read at full precision from the text as typed.
    try {
        // The text is converted before SetCoefficientValue is called, which is why a bad text
        // leaves the old value in place.
        configuration.SetCoefficientValue(index, StrToFloatAnySep(text, decimalSeparator));
    } catch (const Error&) {
        throw Error(msg::FormatIncorrectCoefficient(configuration.CoefficientName(index)),
                    TTextPosition{index + 1, kValueColumn});
    }
}

bool StoreCoefficients(TThermistorConfiguration& configuration,
                       const std::array<std::string, 3>& texts, char decimalSeparator) {
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        StoreCoefficient(configuration, i, texts[static_cast<std::size_t>(i)], decimalSeparator);
    // By now all three values are stored, and a false result does not take them back; the caller
    // has to refuse them.
    return configuration.CoefficientValue(0) != 0 && configuration.CoefficientValue(1) != 0;
}

// `texts` must hold at least as many entries as InputNames(form), since ReadInput indexes it
// unchecked. All inputs are converted before anything is built, so an unreadable text is reported
// ahead of any refusal by the form itself.
std::shared_ptr<const TCharacteristic> InputFormCharacteristic(TRepresentationForm form,
                                                               std::span<const std::string> texts,
                                                               TTemperatureUnitsEnum units,
                                                               char decimalSeparator) {
    std::vector<long double> values;
    for (std::size_t i = 0; i < InputNames(form).size(); ++i)
        values.push_back(ReadInput(form, texts, i, decimalSeparator));
    switch (form) {
        case TRepresentationForm::rfBeta:
            return BetaCharacteristic(values[0], values[1], values[2], units);
        case TRepresentationForm::rfRtd:
            return std::make_shared<const TCallendarVanDusen>(
                values[0], TCallendarVanDusenCoefficients{values[1], values[2], values[3]});
        case TRepresentationForm::rfKty:
            return std::make_shared<const TSiliconPtc>(values[0], values[1], values[2], values[3],
                                                       units);
        // The three-point form is handled below. A form without inputs would arrive there with no
        // values, and at() would then throw std::out_of_range rather than Error.
        default:
            break;
    }
    std::array<TCharacteristicPoint, 3> points;
    // Temperatures sit at even indexes and resistances at odd ones: point 1 takes values 2 and 3,
    // which are T2 and R2.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {values.at(2 * i), values.at(2 * i + 1)};
    return ThreePointCharacteristic(points, units);
}

std::shared_ptr<const TRtTable> RtTableOf(const std::vector<TGridPair>& pairs,
                                          TTemperatureUnitsEnum units, const std::string& file) {
    std::vector<TRtTablePoint> points;
    for (const TGridPair& pair : pairs)
        points.push_back({pair.Temperature, pair.Resistance, file.empty() ? 0 : pair.Row + 1});
    return std::make_shared<const TRtTable>(std::move(points), units, file);
}

std::shared_ptr<const TRtTable> RtTableOf(const std::vector<TMeasuredPoint>& pairs,
                                          TTemperatureUnitsEnum units) {
    std::vector<TRtTablePoint> points;
    for (const TMeasuredPoint& pair : pairs)
        points.push_back({pair.Temperature.Value, pair.Resistance.Value, 0});
    return std::make_shared<const TRtTable>(std::move(points), units);
}

namespace {

/// The indexes of the pairs ascending by temperature, equal ones in their order.
std::vector<std::size_t> ByTemperature(const std::vector<TMeasuredPoint>& pairs) {
    // Sorts indexes rather than pairs, so callers can still reach the original texts. The
    // temperatures must not be NaN, because the comparison would then give no valid order;
    // StorePairs checks this before it sorts, and in this flow it runs before DataGridOf.
    std::vector<std::size_t> order(pairs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&pairs](std::size_t i, std::size_t j) {
        return pairs[i].Temperature.Value < pairs[j].Temperature.Value;
    });
    return order;
}

}  // namespace

void StorePairs(const std::vector<TMeasuredPoint>& pairs, TTableData& measured) {
    // All pairs are checked before the table is cleared, so a bad one leaves the old content
    // intact. The row in the message is the pair's place in the input, not its place after
    // sorting.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        if (std::isnan(pairs[i].Temperature.Value))
            throw Error(msg::FormatIncorrectCell(0, row), TTextPosition{row, 1});
        if (std::isnan(pairs[i].Resistance.Value))
            throw Error(msg::FormatIncorrectCell(1, row), TTextPosition{row, 2});
    }
    measured.Clear();
    const int count = static_cast<int>(pairs.size());
    // Only a table that cannot grow by itself needs this, and it is enlarged but never shrunk.
    if (!measured.Growable() && count > measured.Capacity())
        measured.SetCapacity(count);
    for (const std::size_t i : ByTemperature(pairs))
        measured.Add(static_cast<double>(pairs[i].Temperature.Value),
                     static_cast<double>(pairs[i].Resistance.Value));
}

TStringGrid DataGridOf(const std::vector<TMeasuredPoint>& pairs, int rows, char decimalSeparator) {
    // One row is added for the titles: 5 pairs with `rows` at 4 give 6 rows. The constructor takes
    // rows first, while SetCell takes the column first.
    TStringGrid grid(std::max(rows, static_cast<int>(pairs.size()) + 1), 2);
    int row = 1;
    for (const std::size_t i : ByTemperature(pairs)) {
        grid.SetCell(0, row,
                     NormalizeDecimalSeparator(pairs[i].Temperature.Text, decimalSeparator));
        grid.SetCell(1, row, NormalizeDecimalSeparator(pairs[i].Resistance.Text, decimalSeparator));
        ++row;
    }
    return grid;
}

// The form is switched before the checks, so it stays rfTable even when the fit is refused. Three
// pairs are the least that can determine the three coefficients A, B and C.
void FitMeasuredData(TThermistor& thermistor) {
    thermistor.Configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    if (thermistor.MeasuredData.Count < 3)
        throw Error(std::string(msg::kNotEnoughData));
    if (!thermistor.FitCoefficients())
        throw Error(std::string(msg::kParametersBadCalculated));
    AttachFit(thermistor);
}

// Does not check that a fit took place: the caller must have had success from FitCoefficients
// first, as FitMeasuredData does.
void AttachFit(TThermistor& thermistor) {
    thermistor.DetectThermistorType();
    // The table form's curve: the fitted coefficients, the first stage as the guide among
    // roots, valid over the measured temperatures.
    thermistor.Configuration.SetCharacteristic(thermistor.PrepareCharacteristic());
}

// The pairs pass through a TTableData, so they come out sorted and as the same doubles a measured
// table holds. Holds depends on that, as it compares them exactly.
TDataPairs GridPairs(TStringGrid grid, char decimalSeparator) {
    TTableData table(0);
    ReadMeasuredDataGrid(grid, table, decimalSeparator);
    return TablePairs(table);
}

TDataPairs TablePairs(const TTableData& table) {
    TDataPairs pairs;
    pairs.reserve(static_cast<std::size_t>(table.Count));
    for (int i = 0; i < table.Count; ++i)
        pairs.emplace_back(table.GetTemperature(i), table.GetValue(i));
    return pairs;
}

bool TDataFileCheck::Holds(const std::string& path, const TDataPairs& pairs,
                           char decimalSeparator) const {
    constexpr int kDataGridColumns = 2;
    std::error_code error;
    // The error_code overloads report a missing or unreadable file without throwing, and such a
    // file simply holds no pairs.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(path, error);
    if (error)
        return false;
    // Guards the one cached reading. It is held while the file is read, so a second caller waits
    // and then finds the result instead of reading the file again.
    const std::lock_guard lock(FMutex);
    // The separator is part of the key because the same text can give other numbers under another
    // one. Only the last file is remembered, so alternating between two paths reads each of them
    // anew.
    if (!FLast || FLast->Path != path || FLast->DecimalSeparator != decimalSeparator ||
        FLast->Size != size || FLast->Changed != changed) {
        // The key is stored before the reading, with no pairs yet. A file that fails to parse is
        // therefore remembered as failed and is not parsed again until its size or time changes.
        FLast = TReading{path, decimalSeparator, size, changed, std::nullopt};
        try {
            FLast->Pairs = GridPairs(LoadCsvFile(path, kDataGridColumns), decimalSeparator);
        } catch (const Error&) {
            FLast->Pairs.reset();
        }
    }
    // An empty optional equals no list, not even an empty one, so a file that failed to parse
    // never matches. Otherwise the number of pairs, their order and each value must agree exactly.
    return FLast->Pairs == pairs;
}

}  // namespace quenlox
