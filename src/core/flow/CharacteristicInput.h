#pragma once
// The characteristic's inputs turned into what the model reads: the coefficients A, B, C and
// the type in the configuration, or a characteristic of its own (beta, three points, the
// platinum RTD, the silicon PTC, the R-T table, and the fit of the measured pairs). The
// characteristic page reads its grids through these functions, and a project's inputs are
// applied through them, so both give the same messages for the same inputs.
//
// Texts are read with either decimal point; `decimalSeparator` is the locale's. A failure
// raises quenlox::Error with the system's message and, where an input has a cell on the
// page, the cell's place (row from 1 in the coefficient or data grid, column from 1).

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "io/CsvMeasuredData.h"
#include "io/StringGrid.h"
#include "model/Characteristic.h"
#include "model/Configuration.h"
#include "model/RtTable.h"
#include "model/SensorCharacteristic.h"
#include "model/TableData.h"
#include "model/Thermistor.h"
#include "project/Project.h"

namespace quenlox {

/// The inputs typed into the coefficient grid, in the order of its rows: the beta form's R0
/// (ohms), T0 (input units), B (kelvin); the three-point form's T1, R1, T2, R2, T3, R3; the
/// platinum RTD's R0 (ohms) and Callendar-Van Dusen A, B, C; the silicon PTC's R25 (ohms),
/// A, B and t_ref (input units). None for the other forms.
std::span<const char* const> InputNames(TRepresentationForm form);
/// The texts those rows hold when the form is first chosen: T0 and t_ref 25, the RTD's A,
/// B, C those of IEC 60751, the rest empty.
std::vector<std::string> DefaultInputTexts(TRepresentationForm form);

/// True when input `index` of the form (InputNames) is a resistance, read with K and M.
bool IsResistanceInput(TRepresentationForm form, std::size_t index);

/// True for the forms typed into the coefficient grid as inputs (beta, three points, the
/// platinum RTD, the silicon PTC), whose inputs give a characteristic of its own.
bool IsInputForm(TRepresentationForm form);
/// True for the forms whose pairs are in the data grid: the table form and the R-T table.
bool IsDataForm(TRepresentationForm form);
/// True for the forms whose type the inputs decide (every form but the analytical one).
inline bool TypeFollowsInputs(TRepresentationForm form) {
    return form != TRepresentationForm::rfAnalytical;
}

/// The texts of the inputs of `characteristic`'s form, in the order of
/// InputNames(characteristic.Form); the RTD's A, B, C are IEC 60751's unless given.
std::vector<std::string> InputTexts(const TCharacteristicInput& characteristic);

/// Stores coefficient `index` (0 = A) read from `text`. Raises "Incorrect value at %s
/// coefficient" with the coefficient's name; the stored value then stays.
void StoreCoefficient(TThermistorConfiguration& configuration, int index, std::string_view text,
                      char decimalSeparator);

/// The three coefficients in order (those above a bad one are stored), then whether A and B
/// are non-zero: C = 0 is the two-term curve, without A or B there is no curve.
bool StoreCoefficients(TThermistorConfiguration& configuration,
                       const std::array<std::string, 3>& texts, char decimalSeparator);

/// The characteristic the inputs of an input form give, temperatures in `units`,
/// resistances in ohms with K and M. Raises "Incorrect value at %s" naming an input that
/// does not convert (with its grid row), then the form's refusals (BetaCharacteristic,
/// ThreePointCharacteristic, TCallendarVanDusen, TSiliconPtc).
std::shared_ptr<const TCharacteristic> InputFormCharacteristic(TRepresentationForm form,
                                                               std::span<const std::string> texts,
                                                               TTemperatureUnitsEnum units,
                                                               char decimalSeparator);

/// The R-T table of a data grid's pairs (ReadGridPairs), temperatures in `units`, with the
/// table's refusals. With `file`, the grid is that file as loaded: each point is named by
/// its file line (the grid row + 1) and the messages read "FILE:LINE: ..."; otherwise by its
/// place in the table.
std::shared_ptr<const TRtTable> RtTableOf(const std::vector<TGridPair>& pairs,
                                          TTemperatureUnitsEnum units,
                                          const std::string& file = {});

/// The R-T table of a project's pairs, named by their places.
std::shared_ptr<const TRtTable> RtTableOf(const std::vector<TMeasuredPoint>& pairs,
                                          TTemperatureUnitsEnum units);

/// The pairs into `measured`, ascending by temperature (equal ones in their order); the
/// table is cleared first and enlarged when it holds fewer rows. Raises "Incorrect value
/// at row %d, column %d" for a pair whose number is not one.
void StorePairs(const std::vector<TMeasuredPoint>& pairs, TTableData& measured);

/// The pairs as the data grid shows them: titles in row 0 (empty), the pairs ascending by
/// temperature with their texts in the locale's decimal point, at least `rows` rows.
TStringGrid DataGridOf(const std::vector<TMeasuredPoint>& pairs, int rows, char decimalSeparator);

/// The table form's fit: raises "At least 3 rows are needed to fit the Steinhart-Hart
/// coefficients: ..." for fewer than 3 pairs and "The fit gives no Steinhart-Hart curve
/// that follows the measured data: ..." when the fit fails, then stores the type the fit implies
/// and attaches the fitted characteristic (valid over the measured temperatures) to the
/// configuration.
void FitMeasuredData(TThermistor& thermistor);
/// Attaches the fit just made (the thermistor's table-form curve) to the configuration.
void AttachFit(TThermistor& thermistor);

/// Measured pairs, (temperature, resistance), in the order a table holds them.
using TDataPairs = std::vector<std::pair<double, double>>;

/// The pairs of a data grid as the characteristic page reads them (sorted, blank rows
/// skipped; ReadMeasuredDataGrid).
TDataPairs GridPairs(TStringGrid grid, char decimalSeparator);
/// The pairs of a table.
TDataPairs TablePairs(const TTableData& table);

/// Whether a measured-data file still holds the given pairs, so that it may name them (in a
/// project, in the generated code's comment). An unreadable file holds none. The file's
/// pairs are read again only when its size or time of change is not the one last read.
class TDataFileCheck {
  public:
    TDataFileCheck() = default;
    TDataFileCheck(const TDataFileCheck&) = delete;
    TDataFileCheck& operator=(const TDataFileCheck&) = delete;

    bool Holds(const std::string& path, const TDataPairs& pairs, char decimalSeparator) const;

  private:
    struct TReading {
        std::string Path;
        char DecimalSeparator = '.';
        std::uintmax_t Size = 0;
        std::filesystem::file_time_type Changed;
        std::optional<TDataPairs> Pairs;
    };
    mutable std::mutex FMutex;
    mutable std::optional<TReading> FLast;
};

}  // namespace quenlox
