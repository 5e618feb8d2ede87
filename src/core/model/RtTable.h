#pragma once
// A manufacturer's R–T table used as given: no fit and no residual, but a monotone
// interpolation through every point exactly. Between the points, ln R is the piecewise cubic
// Hermite interpolant of Fritsch and Carlson against x = 1/T (T in kelvin): the slopes at the
// points start as those of the parabolas through each point and its neighbours (at either end
// through the end and the two next to it) and are scaled down where they would let the cubic
// overshoot, so that the resistance is strictly monotonic between every two points. The table is
// valid from its first to its last temperature and refuses any temperature beyond them; nothing is
// extrapolated.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/SensorCharacteristic.h"

namespace quenlox {

/// One point of an R–T table.
struct TRtTablePoint {
    long double Temperature = 0;  ///< in the table's units
    long double Resistance = 0;   ///< ohms
    /// The file line it was read from; 0 when it was not read from a file (messages then name
    /// it by its place in the table, from 1).
    int Line = 0;
};

class TRtTable final : public TCharacteristic {
  public:
    /// The points in any order, temperatures in `units`; `file`, when given, is the file the
    /// points with a line were read from. Raises, naming the points by their lines (or
    /// places), each message placed "FILE:LINE: ..." at the point's line (the later of two)
    /// when there is a file:
    /// - "An R-T table needs at least two points, not …";
    /// - "'…' is not a valid floating point value" for a value that is not finite;
    /// - "The temperature … is at or below absolute zero …";
    /// - "The R-T table needs resistances above 0 ohms, not … at … (line …)";
    /// - "The R-T table gives the temperature … twice (line … and line …) …";
    /// - "The R-T table's resistance must fall strictly with the temperature, but … ohms at …
    ///   (line …) is followed by … ohms at … (line …)" (or rise, by the table's first two
    ///   points in the order of temperature), for the first pair that breaks it.
    TRtTable(std::vector<TRtTablePoint> points, TTemperatureUnitsEnum units,
             const std::string& file = {});

    /// The given resistance at a point's temperature; raises "The temperature … lies below the
    /// R-T table, which starts at …" (or above, which ends at) beyond the table, in °C.
    double ResistanceAt(double t) const override;
    /// The given temperature at a point's resistance; raises "The resistance … ohms lies
    /// beyond the R-T table's … to … ohms …" beyond the table.
    double TemperatureAt(double R) const override;
    /// The first to the last temperature, in °C.
    std::optional<TTemperatureRange> ValidRange() const override { return FRange; }
    bool RefusesBeyondRange() const override { return true; }
    TThermistorType Kind() const override { return FKind; }
    /// The number of points and the first and the last temperature, in the table's units.
    std::string Description() const override;

    std::size_t PointCount() const { return FX.size(); }

  private:
    /// ln R at x = 1/T in interval k (FX[k] <= x <= FX[k + 1]).
    long double LogResistance(std::size_t k, long double x) const;
    void ComputeSlopes();

    /// The points by ascending x = 1/T, so by descending temperature: x, ln R, the slope
    /// d ln R / dx, and the resistance as given.
    std::vector<long double> FX, FY, FSlope;
    /// Between point k and k + 1: 1 / (x[k + 1] − x[k]) and the slopes at both ends times
    /// that width, as the Hermite basis on [0, 1] takes them.
    struct TInterval {
        long double InverseWidth, StartSlope, EndSlope;
    };
    std::vector<TInterval> FIntervals;
    std::vector<double> FResistance, FTemperature;
    TTemperatureRange FRange;
    TThermistorType FKind = TThermistorType::ttNTC;
    std::string FDescription;
};

/// The R–T table of a measured-data file (the comma-separated file of the measured data, its
/// resistance title naming ohms, kilo-ohms or mega-ohms), temperatures in `units`: the rows
/// whose two cells are filled, each point named by its file line. Raises the reader's
/// messages ("Cannot open file …"), a cell's ("FILE:LINE: '…' is not a resistance …",
/// CheckDataFileCells) and the table's, placed at their lines.
std::shared_ptr<const TRtTable> ReadRtTableFile(const std::string& path,
                                                TTemperatureUnitsEnum units,
                                                char decimalSeparator = '.');

}  // namespace quenlox
