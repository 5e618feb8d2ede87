#pragma once
// The lookup functions of the shipped C template, computed here as the generated C
// computes them: `<Identifier>_Temperature` in single precision and its integer twin
// `<Identifier>_TemperatureCenti` in 32-bit integers. Linear interpolation between the
// two entries around a code, the temperature of the nearer end beyond the table.

#include <cstdint>
#include <memory>
#include <vector>

#include "codegen/CentiLookup.h"
#include "model/Configuration.h"
#include "model/TableData.h"

namespace quenlox {

/// The codes the generated array holds, as the lookup reads them ((int32_t) of each
/// element): each row's code rounded and reduced to the element type.
std::vector<std::int32_t> StoredCodes(const TTableData& table, TCType type);
/// The same of the rows' codes as the table holds them.
std::vector<std::int32_t> StoredCodes(const std::vector<double>& codes, TCType type);

/// What a generated table answers, whatever its shape: `<Identifier>_Temperature(code)`
/// and, where the table has it, its integer twin `<Identifier>_TemperatureCenti(code)`,
/// computed as the generated C computes them.
class TTemperatureLookup {
  public:
    virtual ~TTemperatureLookup() = default;
    /// The temperature of a code, in the result units.
    virtual float Temperature(std::int32_t code) const = 0;
    /// In hundredths of the result units; only meaningful when HasCenti().
    virtual std::int16_t TemperatureCenti(std::int32_t code) const = 0;
    virtual bool HasCenti() const = 0;
};

/// The uniform table: one code per temperature step.
class TTableLookup : public TTemperatureLookup {
  public:
    /// The lookups over `codes` for the table of `configuration` (minimum and step as the
    /// generated C writes them; the twin as CentiLookupFor decides).
    TTableLookup(std::vector<std::int32_t> codes, const TThermistorConfiguration& configuration,
                 const TCentiLookup& centi);
    TTableLookup(std::shared_ptr<const std::vector<std::int32_t>> codes,
                 const TThermistorConfiguration& configuration, const TCentiLookup& centi);

    float Temperature(std::int32_t code) const override;
    std::int16_t TemperatureCenti(std::int32_t code) const override;
    bool HasCenti() const override { return FCenti.Available; }
    const std::vector<std::int32_t>& Codes() const { return *FCodes; }

  private:
    /// The index `low` with the code between entries low and low + 1, as the generated
    /// bisection finds it; the table has at least two entries and the code lies strictly
    /// inside the range of its ends.
    std::size_t Bracket(std::int32_t code) const;
    /// The end whose temperature a code at or beyond it gets: 0, the last index, or -1
    /// for a code strictly inside.
    long EndFor(std::int32_t code) const;
    float TemperatureAt(std::size_t index) const;
    std::int32_t CentiAt(std::size_t index) const;
    std::int32_t CentiFraction(std::int32_t offset, std::int32_t span) const;

    /// For a long table whose codes run one way (equal neighbours allowed), the bracket of
    /// every code strictly inside it, by its distance from the first code: the bisection
    /// finds the same one there, the last entry not beyond the code.
    void IndexBrackets();

    std::shared_ptr<const std::vector<std::int32_t>> FCodes;
    float FMin;
    float FStep;
    TCentiLookup FCenti;
    std::vector<std::uint32_t> FBracketOf;
};

}  // namespace quenlox
