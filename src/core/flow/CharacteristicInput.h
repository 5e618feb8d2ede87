#pragma once
// The characteristic's inputs turned into what the model reads: the coefficients A, B, C and
// the type in the configuration, the measured pairs in the measured-data table and their
// fit. The characteristic page reads its grids through these functions, and a project's
// inputs are applied through them, so both give the same messages for the same inputs.
//
// Texts are read with either decimal point; `decimalSeparator` is the locale's. A failure
// raises quenlox::Error with the system's message and, where an input has a cell on the
// page, the cell's place (row from 1 in the coefficient or data grid, column from 1).

#include <array>
#include <span>
#include <string>
#include <vector>

#include "io/StringGrid.h"
#include "model/Characteristic.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"
#include "project/Project.h"

namespace quenlox {

/// The inputs of the beta form (R0 ohms, T0 input units, B kelvin) and of the three-point
/// form (T1, R1, T2, R2, T3, R3), in the order of the coefficient grid's rows; none for the
/// other forms. T0's text when the beta form is chosen.
std::span<const char* const> InputNames(TRepresentationForm form);
inline constexpr const char* kDefaultBetaT0 = "25";

/// True for the beta and the three-point form, whose inputs give the coefficients.
bool IsInputForm(TRepresentationForm form);

/// The texts of the beta or three-point inputs of `characteristic`, in the order of
/// InputNames(characteristic.Form).
std::vector<std::string> InputTexts(const TCharacteristicInput& characteristic);

/// Stores coefficient `index` (0 = A) read from `text`. Raises "Incorrect value at %s
/// coefficient" with the coefficient's name; the stored value then stays.
void StoreCoefficient(TThermistorConfiguration& configuration, int index, std::string_view text,
                      char decimalSeparator);

/// The three coefficients in order (those above a bad one are stored), then whether A and B
/// are non-zero: C = 0 is the two-term curve, without A or B there is no curve.
bool StoreCoefficients(TThermistorConfiguration& configuration,
                       const std::array<std::string, 3>& texts, char decimalSeparator);

/// The coefficients and the type that the beta or three-point inputs give, temperatures in
/// `units`, resistances in ohms with K and M. Raises "Incorrect value at %s" naming an input
/// that does not convert, then the refusals of BetaCoefficients and ThreePointCoefficients.
TSteinhartHartCoefficients InputFormCoefficients(TRepresentationForm form,
                                                 std::span<const std::string> texts,
                                                 TTemperatureUnitsEnum units,
                                                 char decimalSeparator);

/// A, B, C and the type into the configuration.
void StoreCoefficients(TThermistorConfiguration& configuration,
                       const TSteinhartHartCoefficients& coefficients);

/// The pairs into `measured`, ascending by temperature (equal ones in their order); the
/// table is cleared first and enlarged when it holds fewer rows. Raises "Incorrect value
/// at row %d, column %d" for a pair whose number is not one.
void StorePairs(const std::vector<TMeasuredPoint>& pairs, TTableData& measured);

/// The pairs as the data grid shows them: titles in row 0 (empty), the pairs ascending by
/// temperature with their texts in the locale's decimal point, at least `rows` rows.
TStringGrid DataGridOf(const std::vector<TMeasuredPoint>& pairs, int rows, char decimalSeparator);

/// The table form's fit: raises "Not enough data to approximate Steinhart-Hart
/// coefficients." for fewer than 3 pairs and "The parameters were bad calculated!" when the
/// fit fails, then stores the type the fit implies.
void FitMeasuredData(TThermistor& thermistor);

}  // namespace quenlox
