/*
 * Collects tolerance settings and parameter declarations into slots first and only then writes the
 * source list, so the order of the settings does not affect the order of the sources. Settings are
 * checked as a whole, then read one by one into a slot per fixed kind or per parameter;
 * declarations fill in for parameters without a setting. The sensor family and default t0 that
 * this needs are arguments, which the two functions on the characteristic can supply beforehand.
 */
#include "budget/BudgetSources.h"

#include "model/CallendarVanDusen.h"
#include "model/SiliconPtc.h"
#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

/// The kinds of the report's order; parameters come in between, in their own order.
constexpr TBudgetSourceKind kLeadingKinds[] = {TBudgetSourceKind::bsR0, TBudgetSourceKind::bsB,
                                               TBudgetSourceKind::bsClass};
constexpr TBudgetSourceKind kTrailingKinds[] = {TBudgetSourceKind::bsOffset,
                                                TBudgetSourceKind::bsGain, TBudgetSourceKind::bsInl,
                                                TBudgetSourceKind::bsSelfHeating};

// Empty for the two kinds without a fixed slot: a parameter's source is identified by its index,
// and the reference is a temperature rather than a source of error.
std::optional<TBudgetSourceKind> SourceKindOf(TToleranceKind kind) {
    switch (kind) {
        case TToleranceKind::tkR0:
            return TBudgetSourceKind::bsR0;
        case TToleranceKind::tkB:
            return TBudgetSourceKind::bsB;
        case TToleranceKind::tkClass:
            return TBudgetSourceKind::bsClass;
        case TToleranceKind::tkOffset:
            return TBudgetSourceKind::bsOffset;
        case TToleranceKind::tkGain:
            return TBudgetSourceKind::bsGain;
        case TToleranceKind::tkInl:
            return TBudgetSourceKind::bsInl;
        case TToleranceKind::tkDissipation:
            return TBudgetSourceKind::bsSelfHeating;
        case TToleranceKind::tkParameter:
        case TToleranceKind::tkReference:
            break;
    }
    return std::nullopt;
}

// A parameter's source has no fixed name, so its kind gives an empty string here;
// ResolveBudgetSources builds that name from the parameter's own.
std::string NameOf(TBudgetSourceKind kind) {
    switch (kind) {
        case TBudgetSourceKind::bsR0:
            return "r0";
        case TBudgetSourceKind::bsB:
            return "b";
        case TBudgetSourceKind::bsClass:
            return "class";
        case TBudgetSourceKind::bsOffset:
            return "offset";
        case TBudgetSourceKind::bsGain:
            return "gain";
        case TBudgetSourceKind::bsInl:
            return "inl";
        case TBudgetSourceKind::bsSelfHeating:
            return "self_heating";
        case TBudgetSourceKind::bsParameter:
            break;
    }
    return {};
}

// Kinds other than b and class pass for every family.
void CheckFamily(TBudgetSourceKind kind, TSensorFamily family) {
    if (kind == TBudgetSourceKind::bsB && family != TSensorFamily::sfThermistor)
        throw Error(std::string(msg::kToleranceBNeedsThermistor));
    if (kind == TBudgetSourceKind::bsClass && family != TSensorFamily::sfPlatinumRtd)
        throw Error(std::string(msg::kToleranceClassNeedsRtd));
}

/// A declared tolerance read as a given one would be; its message names the parameter.
TToleranceValue DeclaredTolerance(const TFormulaParameter& parameter) {
    // The setting name passed on is built as if the user had given it, so a parameter rs is read
    // as param_rs. An error with message m then leaves here as "rs: m".
    try {
        return ToleranceOfParameter(parameter, "param_" + parameter.Name, parameter.Tolerance);
    } catch (const Error& error) {
        throw Error(parameter.Name + ": " + error.message());
    }
}

}  // namespace

// A dynamic_cast of null yields null, so a null characteristic falls through both tests to the
// thermistor, as does any type not tested for.
TSensorFamily SensorFamilyOf(const TCharacteristic* characteristic) {
    if (dynamic_cast<const TCallendarVanDusen*>(characteristic) != nullptr)
        return TSensorFamily::sfPlatinumRtd;
    if (dynamic_cast<const TSiliconPtc*>(characteristic) != nullptr)
        return TSensorFamily::sfSiliconPtc;
    return TSensorFamily::sfThermistor;
}

// A given beta reference wins before the characteristic is looked at, even if that is a platinum
// RTD.
long double DefaultReferenceCelsius(const TCharacteristic* characteristic,
                                    std::optional<long double> betaReference) {
    if (betaReference)
        return *betaReference;
    if (dynamic_cast<const TCallendarVanDusen*>(characteristic) != nullptr)
        return 0;
    if (const auto* ptc = dynamic_cast<const TSiliconPtc*>(characteristic))
        return ptc->ReferenceCelsius();
    return 25;
}

TBudgetSources ResolveBudgetSources(const TToleranceSettings& settings,
                                    const TFormulaParameters& parameters, TSensorFamily family,
                                    long double defaultReference,
                                    TTemperatureUnitsEnum inputUnits) {
    // This must run before the loop, which uses names and indexes without checking them again.
    CheckToleranceSettings(settings, parameters);
    TBudgetSources resolved;
    resolved.ReferenceCelsius = defaultReference;

    // Indexed by the numeric value of TBudgetSourceKind, so every kind stored here must have a
    // value below 8; a new kind may need a larger vector. The slot of bsParameter stays empty, as
    // parameters have their own vector.
    std::vector<std::optional<TBudgetSource>> reserved(8);
    std::vector<std::optional<TToleranceValue>> perParameter(parameters.size());
    std::vector<bool> givenParameter(parameters.size(), false);
    for (const TToleranceSetting& setting : settings) {
        const TToleranceName name = ReadToleranceName(setting.Name);
        if (name.Kind == TToleranceKind::tkReference) {
            // Only a given t0 is converted from the input units; the default is already in °C.
            resolved.ReferenceCelsius =
                CelsiusOf(ReadToleranceValue(name, setting.Text).Amount, inputUnits);
            continue;
        }
        if (name.Kind == TToleranceKind::tkParameter) {
            // The result is used as an index straight away, so the name must belong to one of the
            // parameters by this point.
            const auto index = static_cast<std::size_t>(FindParameter(parameters, name.Parameter));
            perParameter[index] =
                ToleranceOfParameter(parameters[index], setting.Name, setting.Text);
            givenParameter[index] = true;
            continue;
        }
        // Dereferencing is sound because the two kinds that give no source kind have already left
        // through continue.
        const TBudgetSourceKind kind = *SourceKindOf(name.Kind);
        const TToleranceValue value = ReadToleranceValue(name, setting.Text);
        std::optional<TBudgetSource>& slot = reserved[static_cast<std::size_t>(kind)];
        // Emptying the slot first means the last setting of a kind decides: after r0 of 1 and then
        // r0 of 0, no r0 source remains.
        slot.reset();
        if (value.Removes())
            continue;
        // Comes after the removal test, so a b of 0 raises no family error here even for a
        // platinum RTD.
        CheckFamily(kind, family);
        TBudgetSource source;
        source.Kind = kind;
        source.Name = NameOf(kind);
        source.Amount = value.Amount;
        source.Relative = value.Relative;
        source.Class = value.Class;
        slot = source;
    }
    // A setting of 0 still counts as given, so the declared tolerance stays out instead of coming
    // back.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (!givenParameter[i] && !parameters[i].Tolerance.empty())
            perParameter[i] = DeclaredTolerance(parameters[i]);

    for (const TBudgetSourceKind kind : kLeadingKinds)
        if (const auto& source = reserved[static_cast<std::size_t>(kind)])
            resolved.Sources.push_back(*source);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // Removal is tested only here for parameters, which covers given and declared zeros alike.
        if (!perParameter[i] || perParameter[i]->Removes())
            continue;
        TBudgetSource source;
        source.Kind = TBudgetSourceKind::bsParameter;
        source.Name = "param_" + parameters[i].Name;
        source.Amount = perParameter[i]->Amount;
        source.Relative = perParameter[i]->Relative;
        // The index refers to the `parameters` passed in, so it holds only as long as their order
        // is unchanged.
        source.Parameter = i;
        resolved.Sources.push_back(source);
    }
    for (const TBudgetSourceKind kind : kTrailingKinds)
        if (const auto& source = reserved[static_cast<std::size_t>(kind)])
            resolved.Sources.push_back(*source);
    return resolved;
}

}  // namespace quenlox
