#pragma once
// A script engine for the dialect's tests: host variables of any kind, a text, Compile,
// Execute, and then any variable by name. It compiles and runs the way the formula
// evaluator does (TCompiledFormula for the host names and the result "Nadc"; the step
// program where the builder made one, the tree otherwise or at a fault), and runs the
// tree after every step program run too, for the other variables: a result the two ways
// do not give alike bit for bit, or a fault only one of them sees, fails the test.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/CompiledFormula.h"
#include "script/Library.h"
#include "script/Names.h"
#include "script/ScriptRunner.h"
#include "script/Value.h"
#include "util/Error.h"

namespace quenlox::testing {

/// The result of `formula` from host numbers as the formula evaluator takes it: the step
/// program's where it may run and ran without a fault, else the tree's, which raises the
/// fault.
inline script::TValue EvaluateResult(script::TScriptRunner& runner,
                                     const script::TCompiledFormula& formula,
                                     const double* hostNumbers) {
    if (const script::TRegisterProgram* code = runner.ReadyRegisters(formula)) {
        const long double number = runner.RunRegisters(*code, hostNumbers);
        if (number == number)
            return script::TValue::Number(number);
    }
    return runner.RunTree(formula, hostNumbers);
}

class TScriptEngine {
  public:
    /// The variable whose value the step program gives.
    static constexpr std::string_view kResultName = "Nadc";

    /// Drops the host variables and what the last Compile made.
    void Clear() {
        FHostNames.clear();
        FHostValues.clear();
        FFormula.reset();
    }
    void SetLines(std::vector<std::string> lines) {
        FLines = std::make_shared<const std::vector<std::string>>(std::move(lines));
        FFormula.reset();
    }
    /// The routines the script can call (null: none). Not owned.
    void SetLibrary(const script::TScriptLibrary* library) {
        FLibrary = library;
        FFormula.reset();
    }
    /// Adds a host variable; false, adding nothing, for a name (any case) already added or
    /// a routine of the library.
    bool AddVariable(std::string_view name, const script::TValue& value) {
        if (!script::CanAddHostName(FHostNames, FLibrary, name))
            return false;
        FHostNames.emplace_back(name);
        FHostValues.push_back(value);
        FFormula.reset();
        return true;
    }

    /// False on a compile error, with ErrorMessage() and ErrorPosition() ("3:12").
    bool Compile() {
        FFormula = script::TCompiledFormula::Compile(FLines, FHostNames, FLibrary, kResultName);
        if (FFormula->Ok())
            return true;
        FErrorMessage = FFormula->ErrorMessage();
        FErrorPosition = PositionText(FFormula->ErrorPosition());
        FFormula.reset();
        return false;
    }
    const std::string& ErrorMessage() const { return FErrorMessage; }
    const std::string& ErrorPosition() const { return FErrorPosition; }

    /// Runs what Compile made from the host values, with a new ShowMessage budget. Raises
    /// quenlox::Error with the run-time error's message and position.
    void Execute() {
        if (!FFormula)
            throw Error("The script is not compiled");
        FRunner.ResetMessageBudget();
        const bool numbers = HostNumbers();
        const script::TRegisterProgram* code = FRunner.ReadyRegisters(*FFormula);
        const long double fast = code != nullptr ? FRunner.RunRegisters(*code, FNumbers.data()) : 0;
        const bool fastFaulted = code != nullptr && fast != fast;
        try {
            FRunner.RunTree(*FFormula, FHostValues.data());
        } catch (const Error&) {
            EXPECT_TRUE(code == nullptr || fastFaulted)
                << "the tree faults where the step program gives " << static_cast<double>(fast);
            throw;
        }
        EXPECT_FALSE(fastFaulted && numbers) << "the step program faults where the tree does not";
        if (code == nullptr || fastFaulted)
            return;
        const script::TValue& result = FRunner.Globals()[ResultSlot()];
        const long double tree = result.AsNumber();
        EXPECT_TRUE(result.IsNumber() && fast == tree && std::signbit(fast) == std::signbit(tree))
            << "the step program gives " << static_cast<double>(fast) << ", the tree "
            << script::ValueToText(result);
    }
    /// Where the last failed run failed ("line:column").
    std::string RunErrorPosition() const { return PositionText(FRunner.ErrorPosition()); }

    /// The value of a variable (host or script, any case) after Execute; null when there
    /// is no such variable.
    script::TValue GetVariable(std::string_view name) const {
        const script::TValue* value = FindVariable(name);
        return value != nullptr ? *value : script::TValue();
    }
    /// The same without a copy; null when there is no such variable.
    const script::TValue* FindVariable(std::string_view name) const {
        const int slot = FFormula ? FFormula->SlotOf(name) : -1;
        if (slot < 0 || static_cast<std::size_t>(slot) >= FRunner.Globals().size())
            return nullptr;
        return &FRunner.Globals()[static_cast<std::size_t>(slot)];
    }

    void SetStepLimit(std::int64_t steps) {
        script::TRunOptions options = FRunner.Options();
        options.StepLimit = steps;
        FRunner.SetOptions(options);
    }
    void SetRunOptions(const script::TRunOptions& options) { FRunner.SetOptions(options); }
    void SetMessageHandler(std::function<void(const std::string&)> handler) {
        FRunner.SetMessageHandler(std::move(handler));
    }

  private:
    /// The host values as the doubles the step program reads, NaN for one that is no
    /// number or that no double holds exactly: a step that reads it faults, and the tree
    /// then takes the run. False when there is such a host (the formula evaluator's hosts
    /// are always doubles).
    bool HostNumbers() {
        FNumbers.clear();
        bool numbers = true;
        for (const script::TValue& value : FHostValues) {
            const auto number = static_cast<double>(value.AsNumber());
            const bool exact =
                value.IsNumber() && static_cast<long double>(number) == value.AsNumber();
            FNumbers.push_back(exact ? number : std::numeric_limits<double>::quiet_NaN());
            numbers = numbers && exact;
        }
        return numbers;
    }
    std::size_t ResultSlot() const { return static_cast<std::size_t>(FFormula->ResultSlot()); }

    script::TFormulaLines FLines;
    const script::TScriptLibrary* FLibrary = nullptr;
    std::vector<std::string> FHostNames;
    std::vector<script::TValue> FHostValues;
    std::vector<double> FNumbers;
    std::shared_ptr<const script::TCompiledFormula> FFormula;
    std::string FErrorMessage;
    std::string FErrorPosition;
    script::TScriptRunner FRunner;
};

}  // namespace quenlox::testing
