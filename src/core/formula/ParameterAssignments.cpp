/*
 * Searches a parsed program for the first statement that writes a global slot within a given
 * range. FindAssignedGlobal runs one finder over the main block and then over the routines, and
 * InBlock and InStatement call each other to descend through nested statements. Written makes the
 * decision for each target, and the first hit ends the search at every level.
 */
#include "formula/ParameterAssignments.h"

namespace quenlox {

namespace {

using script::TBlock;
using script::TExpr;
using script::TExprKind;
using script::TStmt;

class TAssignmentFinder {
  public:
    TAssignmentFinder(std::size_t first, std::size_t end) : FFirst(first), FEnd(end) {}

    std::optional<TAssignedGlobal> InBlock(const TBlock& block) const {
        for (const auto& stmt : block)
            if (auto found = InStatement(*stmt))
                return found;
        return std::nullopt;
    }

  private:
    // The statement's own targets come before its nested blocks, and branches before the body and
    // the else part, which keeps the reported hit the earliest.
    std::optional<TAssignedGlobal> InStatement(const TStmt& stmt) const {
        if (stmt.Target)
            if (auto found = Written(*stmt.Target))
                return found;
        for (const auto& item : stmt.Dims)
            if (auto found = Written(*item.Target))
                return found;
        for (const auto& branch : stmt.Branches)
            if (auto found = InBlock(branch.Body))
                return found;
        if (auto found = InBlock(stmt.Body))
            return found;
        return InBlock(stmt.ElseBody);
    }

    std::optional<TAssignedGlobal> Written(const TExpr& target) const {
        const bool global =
            target.Kind == TExprKind::ekGlobal || target.Kind == TExprKind::ekIndexGlobal;
        // A negative slot is turned away before the cast, which would make a huge index of it.
        if (!global || target.Slot < 0)
            return std::nullopt;
        const auto slot = static_cast<std::size_t>(target.Slot);
        // The end is exclusive: with first 6 and end 8, slots 6 and 7 match and 8 does not.
        if (slot < FFirst || slot >= FEnd)
            return std::nullopt;
        return TAssignedGlobal{slot, {target.Line, target.Column}};
    }

    std::size_t FFirst;
    std::size_t FEnd;
};

}  // namespace

std::optional<TAssignedGlobal> FindAssignedGlobal(const script::TProgram& program,
                                                  std::size_t first, std::size_t end) {
    const TAssignmentFinder finder(first, end);
    if (auto found = finder.InBlock(program.Main))
        return found;
    for (const auto& routine : program.Routines)
        if (auto found = finder.InBlock(routine->Body))
            return found;
    return std::nullopt;
}

}  // namespace quenlox
