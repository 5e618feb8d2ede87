#pragma once
// The nominal chain's inverse Tnom(c): the temperature at which the nominal characteristic,
// formula and parameters give the code c, for any real code the chain reaches at a
// temperature where the characteristic holds.
//
// The chain is sampled at nodes (the budget's rows, and between them where the rows lie
// further apart than the node spacing); between two nodes Tnom is the cubic Hermite
// interpolant of the temperature against the code, with the slopes dT/dc of the sampled
// curve at the nodes (second-order differences). Beyond the nodes more are added, as
// codes ask for them, at the node spacing up to the end of the domain, where the chain
// fails, or where the code stops moving the way it does across the nodes; a code beyond
// the last of them is solved for by bisection between it and that end.

#include <cstddef>
#include <functional>
#include <vector>

namespace quenlox {

class TNominalInverse {
  public:
    /// The nominal code at a temperature; raises where the chain has none.
    using TCodeFunction = std::function<long double(long double t)>;

    /// `temperatures` rising, `codes` the chain's codes there (at least one). Raises "The
    /// formula's code is not monotonic ..." (naming the temperature after which the codes
    /// stop rising or falling) when they do not rise or fall strictly; `code` is called
    /// beyond them. `low` and `high` bound every temperature tried, in the same units.
    TNominalInverse(std::vector<long double> temperatures, std::vector<long double> codes,
                    TCodeFunction code, long double low, long double high, long double spacing);

    /// Tnom(code); NaN when no temperature of the domain gives it. `near` is a node to start
    /// the search from (NodeOf), and is left at the node below the code found.
    long double TemperatureOf(long double code, std::size_t& near);
    /// dTnom/dc at a node.
    long double SlopeAt(std::size_t node) const { return FSlopes[node]; }
    /// The node of the given temperature's index; nodes added below move it.
    std::size_t NodeOf(std::size_t given) const { return given + FAddedBelow; }
    std::size_t NodeCount() const { return FTemperatures.size(); }

  private:
    enum class TSide : bool { tsBelow, tsAbove };
    struct TEnd {
        bool Open = true;
        /// Where an end that is no longer open stops: the first temperature beyond the
        /// nodes with no code or a code that turns back (the domain's end, or a failure).
        long double Stop = 0;
        /// The nearest code to the nodes known to be out of reach on this side.
        long double Unreachable = 0;
        bool KnownUnreachable = false;
    };

    /// The side beyond which `code` lies, or nothing when the nodes span it.
    bool Beyond(long double code, TSide& side) const;
    /// Adds nodes beyond `side` until they span `code` or the side closes.
    void Extend(TSide side, long double code);
    /// Bisection between the side's last node and its stop.
    long double SolveBeyond(TSide side, long double code);
    bool PastCode(long double nodeCode, long double code, TSide side) const;
    /// The index of the node below `code` (0 .. size-2), from `near`.
    std::size_t Bracket(long double code, std::size_t near) const;
    long double Interpolate(std::size_t j, long double code) const;
    void UpdateSlopes(std::size_t first, std::size_t last);
    long double CodeSlope(std::size_t j) const;

    std::vector<long double> FTemperatures;
    std::vector<long double> FCodes;
    std::vector<long double> FSlopes;
    TCodeFunction FCode;
    long double FLow;
    long double FHigh;
    long double FSpacing;
    bool FRising = true;
    std::size_t FAddedBelow = 0;
    TEnd FBelow;
    TEnd FAbove;
};

}  // namespace quenlox
