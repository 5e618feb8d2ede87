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
    TNominalInverse(const std::vector<double>& temperatures, const std::vector<double>& codes,
                    TCodeFunction code, long double low, long double high, long double spacing);

    /// Tnom(code); NaN when no temperature of the domain gives it. `near` is a node to start
    /// the search from (NodeOf), and is left at the node below the code found.
    double TemperatureOf(double code, std::size_t& near) {
        // Mostly the code lies between the node the slope points to and the next one.
        const std::size_t j = Guess(code, near);
        if (Holds(j, code)) [[likely]] {
            near = j;
            return Interpolate(j, code);
        }
        return TemperatureFarther(code, j, near);
    }
    /// dTnom/dc at a node.
    double SlopeAt(std::size_t node) const { return FNodes[node].Slope; }
    /// The node of a given temperature's index (negative for the nodes added below them);
    /// nodes added below move a node's index, never its given one.
    std::size_t NodeOf(std::ptrdiff_t given) const {
        return static_cast<std::size_t>(given + static_cast<std::ptrdiff_t>(FAddedBelow));
    }
    std::ptrdiff_t GivenOf(std::size_t node) const {
        return static_cast<std::ptrdiff_t>(node) - static_cast<std::ptrdiff_t>(FAddedBelow);
    }

  private:
    /// A node and the interval to the next one, 48 bytes.
    struct TNode {
        double Temperature;
        double Code;
        /// dT/dc.
        double Slope = 0;
        /// Towards the next node (the one before, for the last): 1 / the code difference, and
        /// the cubic Hermite interpolant in s = (code - Code) / difference as
        /// Temperature + s (K1 + s (K2 + s K3)); K2 and K3 are small beside the temperature,
        /// and floats hold them to well within the interpolation's own error.
        double InverseSpan = 0;
        double K1 = 0;
        float K2 = 0;
        float K3 = 0;
    };
    enum class TSide : bool { tsBelow, tsAbove };
    struct TEnd {
        bool Open = true;
        /// Where an end that is no longer open stops: the first temperature beyond the
        /// nodes with no code or a code that turns back (the domain's end, or a failure).
        double Stop = 0;
        /// The nearest code to the nodes known to be out of reach on this side.
        double Unreachable = 0;
        bool KnownUnreachable = false;
        /// Nodes added on this side so far.
        std::size_t Added = 0;
    };

    /// TemperatureOf where the first guess `j` missed: a few more looks from it, then a
    /// search of all nodes (and beyond them).
    double TemperatureFarther(double code, std::size_t j, std::size_t& near);
    double TemperatureAnywhere(double code, std::size_t& near);
    /// The side beyond which `code` lies, or nothing when the nodes span it.
    bool Beyond(double code, TSide& side) const;
    /// Adds nodes beyond `side` until they span `code` or the side closes.
    void Extend(TSide side, double code);
    /// Bisection between the side's last node and its stop.
    double SolveBeyond(TSide side, double code);
    bool PastCode(double nodeCode, double code, TSide side) const;
    /// Where the node below `code` should be, from the code span at `near`.
    std::size_t Guess(double code, std::size_t near) const {
        const std::size_t last = FNodes.size() - 1;
        const std::size_t j = near < last ? near : last - 1;
        const TNode& node = FNodes[j];
        // Neighbouring intervals span about as many codes. Truncation is the floor here, as
        // a guess below 0 is taken as 0.
        const double guess = static_cast<double>(j) + (code - node.Code) * node.InverseSpan;
        if (!(guess >= 0))
            return 0;
        if (!(guess < static_cast<double>(last)))
            return last - 1;
        return static_cast<std::size_t>(guess);
    }
    /// The code lies between nodes j and j + 1.
    bool Holds(std::size_t j, double code) const {
        const double a = FNodes[j].Code;
        const double b = FNodes[j + 1].Code;
        return FRising ? a <= code && code <= b : a >= code && code >= b;
    }
    /// The index of the node below `code` (0 .. size-2), from `near`.
    std::size_t Bracket(double code, std::size_t near) const;
    /// The cubic Hermite interpolant between nodes j and j + 1.
    double Interpolate(std::size_t j, double code) const {
        const TNode& a = FNodes[j];
        const double s = (code - a.Code) * a.InverseSpan;
        return a.Temperature + s * (a.K1 + s * (a.K2 + s * static_cast<double>(a.K3)));
    }
    /// Slopes and the per-node figures of nodes first .. last.
    void UpdateSlopes(std::size_t first, std::size_t last);
    double CodeSlope(std::size_t j) const;

    std::vector<TNode> FNodes;
    TCodeFunction FCode;
    double FLow;
    double FHigh;
    double FSpacing;
    bool FRising = true;
    std::size_t FAddedBelow = 0;
    TEnd FBelow;
    TEnd FAbove;
};

}  // namespace quenlox
