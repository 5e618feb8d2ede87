#pragma once
// The run stamp: a 64-bit hash of everything one run's four generated files are made
// from, written into them as 16 hex digits (%RUN_STAMP%). The shipped C source refuses to
// compile against a header with another stamp, so files of two runs cannot be mixed
// silently. The stamp never depends on the clock: the same inputs give the same bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "codegen/Templates.h"
#include "model/Configuration.h"
#include "model/TableData.h"

namespace quenlox {

/// Collects the fields of a stamp (XXH3, 64 bits). Each field is framed by its length, so
/// ("ab", "c") and ("a", "bc") give different stamps.
class TRunStamp {
  public:
    TRunStamp();
    ~TRunStamp();
    TRunStamp(const TRunStamp&) = delete;
    TRunStamp& operator=(const TRunStamp&) = delete;

    TRunStamp& Add(std::string_view bytes);
    /// A number by its exact value (hexadecimal floating-point text).
    TRunStamp& AddNumber(long double value);
    TRunStamp& AddInteger(std::int64_t value);

    /// The stamp so far as 16 lower-case hex digits.
    std::string Text() const;

  private:
    struct TState;
    std::unique_ptr<TState> FState;
};

/// The bytes of the templates of `set` in `folder` (codegen/Templates.h), in the order
/// header, source, assembler source, assembler include; one that cannot be read adds the
/// reason.
void AddTemplates(TRunStamp& stamp, const std::string& folder, const TTemplateSet& set = {});

/// The XXH3 hash of `bytes` as 16 lower-case hex digits: the content hash the generated
/// comments name files by.
std::string ContentHash(std::string_view bytes);
/// Every setting of the configuration: form, coefficients, type, units, ADC, sweep,
/// identifier, part number, element type, and the description of a characteristic of its
/// own (its values; the table it gives is added with AddTable).
void AddConfiguration(TRunStamp& stamp, const TThermistorConfiguration& configuration);
/// The rows of a table (temperatures and values, bit for bit).
void AddTable(TRunStamp& stamp, const TTableData& table);

}  // namespace quenlox
