#pragma once
// The global library: the routines every script can call. Numeric: Round (ties to even),
// Trunc and Int (toward zero), Frac (x - Int(x)), Sqrt, Abs, Sin, Cos, Tan, ArcTan, Exp,
// Ln, Pi, and Sqr, Power, Log10, ArcTan2. Domain errors (Sqrt(-1), Ln(0)) and results
// that are not finite raise the floating-point errors. Text: Length, Copy(s, index, count)
// (1-based), Pos(sub, s) (1-based, 0 when absent), UpperCase, LowerCase, Trim, IntToStr,
// FloatToStr, StrToFloat, StrToInt, Format(format, values...) with %d %x %f %e %g %s %% fields
// (flags, width, precision). Dates as day numbers since 1899-12-30 with the time of day as
// fraction: Now, Date, Time. ShowMessage(text) hands the text to the host's message handler.
// ShowMessage's output is capped (TMessageOutput). Nothing here reads or writes a file,
// starts a process or opens anything.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "script/Value.h"

namespace quenlox::script {

/// Where ShowMessage's text goes: the host's handler, at most kMaxMessageBytes of text per
/// budget; the first message beyond it is replaced by one notice, later ones are dropped.
class TMessageOutput {
  public:
    /// Without a handler the text is dropped.
    void SetHandler(std::function<void(const std::string&)> handler) {
        FHandler = std::move(handler);
    }
    /// Starts a new budget.
    void ResetBudget() {
        FShownBytes = 0;
        FDropping = false;
    }
    void Show(const std::string& text);

  private:
    std::function<void(const std::string&)> FHandler;
    std::size_t FShownBytes = 0;
    bool FDropping = false;
};

/// What a library routine may reach of its engine.
struct TCallContext {
    TMessageOutput* Messages = nullptr;
};

/// A library routine: `count` arguments at `args`, already checked against the arity.
/// Failures raise quenlox::Error with the message the script's caller sees.
using TLibraryRoutine = TValue (*)(const TValue* args, int count, TCallContext& context);

struct TLibraryFunction {
    std::string_view Name;
    int MinArguments;
    int MaxArguments;  ///< -1: any number
    TLibraryRoutine Routine;
    /// The call with its parameters, as the formula editor hints it: "Copy(string S;
    /// number Index; number Count)".
    std::string_view Hint;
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
/// Its functions, in the order of the list above.
std::span<const TLibraryFunction> GlobalLibraryFunctions();

}  // namespace quenlox::script
