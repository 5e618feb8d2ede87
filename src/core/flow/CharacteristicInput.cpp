#include "flow/CharacteristicInput.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

constexpr const char* kBetaInputNames[] = {"R0", "T0", "B"};
constexpr const char* kPointsInputNames[] = {"T1", "R1", "T2", "R2", "T3", "R3"};
/// The value column of the coefficient grid, counted from 1.
constexpr int kValueColumn = 2;

/// The beta form's R0 and every second input of the three-point form are resistances.
bool IsResistance(TRepresentationForm form, std::size_t input) {
    return form == TRepresentationForm::rfBeta ? input == 0 : input % 2 == 1;
}

long double ReadInput(TRepresentationForm form, std::span<const std::string> texts,
                      std::size_t input, char decimalSeparator) {
    const std::string& text = texts[input];
    try {
        return IsResistance(form, input) ? StrToResistance(text, decimalSeparator)
                                         : StrToFloatAnySep(text, decimalSeparator);
    } catch (const Error&) {
        throw Error(msg::FormatIncorrectInput(InputNames(form)[input]),
                    TTextPosition{static_cast<int>(input) + 1, kValueColumn});
    }
}

}  // namespace

std::span<const char* const> InputNames(TRepresentationForm form) {
    if (form == TRepresentationForm::rfBeta)
        return kBetaInputNames;
    if (form == TRepresentationForm::rfPoints)
        return kPointsInputNames;
    return {};
}

bool IsInputForm(TRepresentationForm form) {
    return form == TRepresentationForm::rfBeta || form == TRepresentationForm::rfPoints;
}

std::vector<std::string> InputTexts(const TCharacteristicInput& characteristic) {
    if (characteristic.Form == TRepresentationForm::rfBeta)
        return {characteristic.Beta.R0.Text, characteristic.Beta.T0.Text,
                characteristic.Beta.B.Text};
    std::vector<std::string> texts;
    if (characteristic.Form == TRepresentationForm::rfPoints)
        for (const TMeasuredPoint& point : characteristic.Points) {
            texts.push_back(point.Temperature.Text);
            texts.push_back(point.Resistance.Text);
        }
    return texts;
}

void StoreCoefficient(TThermistorConfiguration& configuration, int index, std::string_view text,
                      char decimalSeparator) {
    // The value is read at full precision from the text as typed.
    try {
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
    return configuration.CoefficientValue(0) != 0 && configuration.CoefficientValue(1) != 0;
}

TSteinhartHartCoefficients InputFormCoefficients(TRepresentationForm form,
                                                 std::span<const std::string> texts,
                                                 TTemperatureUnitsEnum units,
                                                 char decimalSeparator) {
    const auto input = [&](std::size_t i) { return ReadInput(form, texts, i, decimalSeparator); };
    if (form == TRepresentationForm::rfBeta) {
        const long double R0 = input(0);
        const long double T0 = input(1);
        const long double B = input(2);
        return BetaCoefficients(R0, T0, B, units);
    }
    std::array<TCharacteristicPoint, 3> points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].Temperature = input(2 * i);
        points[i].Resistance = input(2 * i + 1);
    }
    return ThreePointCoefficients(points, units);
}

void StoreCoefficients(TThermistorConfiguration& configuration,
                       const TSteinhartHartCoefficients& coefficients) {
    configuration.SetCoefficientValue(0, coefficients.A);
    configuration.SetCoefficientValue(1, coefficients.B);
    configuration.SetCoefficientValue(2, coefficients.C);
    configuration.ThermistorType = coefficients.Type;
}

namespace {

/// The indexes of the pairs ascending by temperature, equal ones in their order.
std::vector<std::size_t> ByTemperature(const std::vector<TMeasuredPoint>& pairs) {
    std::vector<std::size_t> order(pairs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&pairs](std::size_t i, std::size_t j) {
        return pairs[i].Temperature.Value < pairs[j].Temperature.Value;
    });
    return order;
}

}  // namespace

void StorePairs(const std::vector<TMeasuredPoint>& pairs, TTableData& measured) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        if (std::isnan(pairs[i].Temperature.Value))
            throw Error(msg::FormatIncorrectCell(0, row), TTextPosition{row, 1});
        if (std::isnan(pairs[i].Resistance.Value))
            throw Error(msg::FormatIncorrectCell(1, row), TTextPosition{row, 2});
    }
    measured.Clear();
    const int count = static_cast<int>(pairs.size());
    if (!measured.Growable() && count > measured.Capacity())
        measured.SetCapacity(count);
    for (const std::size_t i : ByTemperature(pairs))
        measured.Add(static_cast<double>(pairs[i].Temperature.Value),
                     static_cast<double>(pairs[i].Resistance.Value));
}

TStringGrid DataGridOf(const std::vector<TMeasuredPoint>& pairs, int rows, char decimalSeparator) {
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

void FitMeasuredData(TThermistor& thermistor) {
    if (thermistor.MeasuredData.Count < 3)
        throw Error(std::string(msg::kNotEnoughData));
    if (!thermistor.FitCoefficients())
        throw Error(std::string(msg::kParametersBadCalculated));
    thermistor.DetectThermistorType();
}

}  // namespace quenlox
