#pragma once
// The global library: the routines every script can call. Numeric: Round (ties to even),
// Trunc and Int (toward zero), Frac (x - Int(x)), Sqrt, Abs, Sin, Cos, Tan, ArcTan, Exp,
// Ln, Pi, and Sqr, Power, Log10, ArcTan2. Domain errors (Sqrt(-1), Ln(0)) and results
// that are not finite raise the floating-point errors. Text: Length, Copy(s, index, count)
// (1-based), Pos(sub, s) (1-based, 0 when absent), UpperCase, LowerCase, Trim, IntToStr,
// FloatToStr, StrToFloat, StrToInt, Format(format, values...) with %d %x %f %e %g %s %% fields
// (flags, width, precision). Dates as day numbers since 1899-12-30 with the time of day as
// fraction: Now, Date, Time. ShowMessage(text) hands the text to the host's message handler.
// Nothing here reads or writes a file, starts a process or opens anything.

#include <functional>
#include <string>
#include <string_view>

#include "script/Value.h"

namespace quenlox::script {

/// What a library routine may reach of its engine.
struct TCallContext {
    const std::function<void(const std::string&)>* MessageHandler = nullptr;
};

/// A library routine: `count` arguments at `args`, already checked against the arity.
/// Failures raise quenlox::Error with the message the script's caller sees.
using TLibraryRoutine = TValue (*)(const TValue* args, int count, TCallContext& context);

struct TLibraryFunction {
    std::string_view Name;
    int MinArguments;
    int MaxArguments;  ///< -1: any number
    TLibraryRoutine Routine;
};

class TScriptLibrary {
  public:
    /// The routine of that name in any case, or nullptr.
    virtual const TLibraryFunction* Find(std::string_view name) const = 0;

  protected:
    ~TScriptLibrary() = default;
};

/// The engine's standard library, shared by every engine.
const TScriptLibrary& GlobalLibrary();

}  // namespace quenlox::script
