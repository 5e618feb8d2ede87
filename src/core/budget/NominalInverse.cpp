/*
 * Inverts a strictly rising or falling curve of codes over temperature held as sorted nodes. A
 * lookup guesses an interval from the code span at a starting node, guesses again from where it
 * landed, and then falls back to a search of all nodes. A code outside the nodes first makes the
 * node list grow on that side, and is bisected for once that side has closed. Lookups therefore
 * change shared state: the nodes, their cached interpolation figures, the two ends and the count
 * of nodes added below. Nodes must change before UpdateSlopes runs, as interpolation reads only
 * the cached figures.
 */
#include "budget/NominalInverse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

/// Nodes added to a side at least at once; later additions double what the side gained.
constexpr std::size_t kFirstExtension = 16;
/// Bisection beyond the nodes stops at this share of the temperature (or 1 degree).
constexpr double kRelativeTolerance = 1e-13;
constexpr int kMaxBisections = 200;
/// Guesses after the first one before a search of all nodes.
constexpr int kMoreLooks = 2;
/// The slope at a node is that of the polynomial through this many nodes around it.
constexpr std::size_t kSlopeNodes = 5;

constexpr double kNoTemperature = std::numeric_limits<double>::quiet_NaN();

// Gives 0 for NaN as well as for zero, so the constructor refuses a NaN code just as it refuses
// two equal ones.
int SignOf(double v) {
    return (v > 0) - (v < 0);
}

/// Five temperatures a step apart, within rounding.
bool EvenlySpaced(const double* t) {
    // The mean step is the yardstick: with steps of 0.1 each gap may differ from it by 1e-10.
    // Beyond that, CodeSlope takes the general formula.
    const double h = (t[4] - t[0]) / 4;
    for (int k = 0; k < 4; ++k)
        if (std::fabs(t[k + 1] - t[k] - h) > 1e-9 * std::fabs(h))
            return false;
    return true;
}

}  // namespace

TNominalInverse::TNominalInverse(const std::vector<double>& temperatures,
                                 const std::vector<double>& codes, TCodeFunction code,
                                 long double low, long double high, long double spacing)
    : FCode(std::move(code)),
      FLow(static_cast<double>(low)),
      FHigh(static_cast<double>(high)),
      FSpacing(static_cast<double>(spacing)) {
    QUENLOX_ASSERT(!codes.empty() && codes.size() == temperatures.size(),
                   "the nominal inverse needs nodes");
    // Room for one more, as a single node gets a neighbour below.
    FNodes.reserve(codes.size() + 1);
    for (std::size_t k = 0; k < codes.size(); ++k) FNodes.push_back({temperatures[k], codes[k]});
    if (FNodes.size() == 1) {
        // One node tells no direction: the next one above does (or, at the domain's end,
        // the one below).
        const double t = FNodes.front().Temperature;
        const bool above = t + FSpacing <= FHigh;
        const double next = above ? t + FSpacing : t - FSpacing;
        const TNode node{next, static_cast<double>(FCode(next))};
        FNodes.insert(above ? FNodes.end() : FNodes.begin(), node);
        // Given temperature 0 now sits at node 1, and NodeOf and GivenOf rely on this count to say
        // so.
        FAddedBelow = above ? 0 : 1;
    }
    // The two ends set the direction and each step must follow it. Codes 10, 20, 15 rise overall,
    // but the step from 20 to 15 falls, so the temperature of the node with 20 is named.
    const int direction = SignOf(FNodes.back().Code - FNodes.front().Code);
    for (std::size_t k = 0; k + 1 < FNodes.size(); ++k)
        if (direction == 0 || SignOf(FNodes[k + 1].Code - FNodes[k].Code) != direction)
            throw Error(msg::FormatFormulaNotMonotonic(FormatGeneral(FNodes[k].Temperature)));
    FRising = direction > 0;
    UpdateSlopes(0, FNodes.size() - 1);
}

// Tells whether `nodeCode` has reached or passed `code` when walking outwards on `side`; equality
// counts. On a rising curve codes fall on the way below, so there 95 is past 100, while above the
// nodes 105 is.
bool TNominalInverse::PastCode(double nodeCode, double code, TSide side) const {
    const bool downward = (side == TSide::tsBelow) == FRising;
    return downward ? nodeCode <= code : nodeCode >= code;
}

// `side` is written only when the result is true. A NaN code compares false everywhere and so
// counts as spanned; it then ends in interval 0, whose interpolation yields NaN.
bool TNominalInverse::Beyond(double code, TSide& side) const {
    const double first = FNodes.front().Code;
    const double last = FNodes.back().Code;
    if (FRising ? code < first : code > first) {
        side = TSide::tsBelow;
        return true;
    }
    if (FRising ? code > last : code < last) {
        side = TSide::tsAbove;
        return true;
    }
    return false;
}

// Works in batches, so that inserting at the front of the vector and refreshing slopes happen once
// per batch. On return either the nodes span `code` or the end is closed with its Stop set, which
// SolveBeyond needs.
void TNominalInverse::Extend(TSide side, double code) {
    TEnd& end = side == TSide::tsBelow ? FBelow : FAbove;
    const bool below = side == TSide::tsBelow;
    TSide beyond = side;
    while (end.Open && Beyond(code, beyond) && beyond == side) {
        // Batches of 16, 16, 32, 64 and so on, each one after the first doubling the side's total.
        const std::size_t wanted = std::max(kFirstExtension, end.Added);
        std::vector<TNode> added;
        TNode last = below ? FNodes.front() : FNodes.back();
        const double bound = below ? FLow : FHigh;
        const double towards = below ? -1 : 1;
        for (std::size_t k = 0; k < wanted; ++k) {
            double next = last.Temperature + towards * FSpacing;
            const bool atBound = below ? next <= bound : next >= bound;
            if (atBound)
                next = bound;
            double nextCode;
            try {
                nextCode = static_cast<double>(FCode(next));
            } catch (const Error&) {
                end.Open = false;
                end.Stop = next;
                break;
            }
            // Away from the nodes codes must rise when the curve rises and the side is above, or
            // when it falls and the side is below. An equal code ends the side too, as does a step
            // of no length, which happens when the last node already lies on the bound.
            const bool continues = (nextCode > last.Code) == (FRising != below) &&
                                   nextCode != last.Code && next != last.Temperature;
            if (!continues) {
                end.Open = false;
                end.Stop = next;
                break;
            }
            last = {next, nextCode};
            added.push_back(last);
            if (atBound) {
                end.Open = false;
                end.Stop = next;
                break;
            }
        }
        // The very first step closed the side, so there is nothing to insert or refresh.
        if (added.empty())
            break;
        const std::size_t count = added.size();
        end.Added += count;
        if (below) {
            // The batch was gathered walking outwards, so it goes in reversed to keep temperatures
            // rising. All node indices shift by `count`.
            FNodes.insert(FNodes.begin(), added.rbegin(), added.rend());
            FAddedBelow += count;
            // Old nodes near the seam need new slopes too, since their five-node windows now reach
            // into the added ones. Going kSlopeNodes past the seam also covers a list that was
            // shorter than a full window.
            UpdateSlopes(0, std::min(count + kSlopeNodes, FNodes.size() - 1));
        } else {
            const std::size_t first = FNodes.size();
            FNodes.insert(FNodes.end(), added.begin(), added.end());
            UpdateSlopes(first > kSlopeNodes ? first - kSlopeNodes : 0, FNodes.size() - 1);
        }
    }
}

// Expects a closed side, as Extend leaves it when the code is still beyond. `lo` stays at a
// temperature whose code falls short, while `hi` is where the code was reached or the chain stops.
double TNominalInverse::SolveBeyond(TSide side, double code) {
    TEnd& end = side == TSide::tsBelow ? FBelow : FAbove;
    // A code at or farther out than one already found unreachable needs no new bisection.
    if (end.KnownUnreachable && PastCode(code, end.Unreachable, side))
        return kNoTemperature;
    const TNode& last = side == TSide::tsBelow ? FNodes.front() : FNodes.back();
    double lo = last.Temperature;
    double loCode = last.Code;
    double hi = end.Stop;
    double hiCode = 0;
    bool found = false;
    // At 850 degrees this is 8.5e-11; within one degree of zero it stays at 1e-13.
    const double tolerance = kRelativeTolerance * std::max(1.0, std::fabs(lo));
    for (int i = 0; i < kMaxBisections && std::fabs(hi - lo) > tolerance; ++i) {
        const double middle = lo + (hi - lo) / 2;
        // No double is left between the two ends, so halving further would change nothing.
        if (middle == lo || middle == hi)
            break;
        try {
            const auto middleCode = static_cast<double>(FCode(middle));
            if (PastCode(middleCode, code, side)) {
                hi = middle;
                hiCode = middleCode;
                found = true;
            } else {
                lo = middle;
                loCode = middleCode;
            }
        } catch (const Error&) {
            // The chain has no code here, so the search goes on nearer the nodes.
            hi = middle;
        }
    }
    if (!found) {
        // Keeps the code closest to the nodes. If 120 failed above a rising curve and 115 fails
        // later, 115 is kept, and 118 is then refused at once.
        if (!end.KnownUnreachable || PastCode(end.Unreachable, code, side))
            end.Unreachable = code;
        end.KnownUnreachable = true;
        return kNoTemperature;
    }
    // Equal codes would make the interpolation below divide by zero.
    if (hiCode == loCode)
        return lo;
    return lo + (hi - lo) * (code - loCode) / (hiCode - loCode);
}

// Doubles its steps away from `near` until the code is bracketed, then halves the bracket, so a
// close start costs few comparisons. From node 10 with the answer at 17 in a long list, it tests
// 11, 13, 17 and 25, then halves 17 .. 25. The result stays below the last node, so node j + 1
// exists for Interpolate.
std::size_t TNominalInverse::Bracket(double code, std::size_t near) const {
    const std::size_t last = FNodes.size() - 1;
    const auto below = [&](std::size_t j) {
        return FRising ? FNodes[j].Code <= code : FNodes[j].Code >= code;
    };
    std::size_t lo;
    std::size_t hi;
    const std::size_t start = std::min(near, last - 1);
    if (below(start)) {
        lo = start;
        std::size_t step = 1;
        for (;;) {
            if (last - lo <= step) {
                hi = last;
                break;
            }
            hi = lo + step;
            if (!below(hi))
                break;
            lo = hi;
            step *= 2;
        }
    } else {
        hi = start;
        std::size_t step = 1;
        for (;;) {
            // Tested before subtracting, as the unsigned index would otherwise wrap below 0.
            if (hi <= step) {
                lo = 0;
                break;
            }
            lo = hi - step;
            if (below(lo))
                break;
            hi = lo;
            step *= 2;
        }
    }
    while (hi - lo > 1) {
        const std::size_t middle = lo + (hi - lo) / 2;
        (below(middle) ? lo : hi) = middle;
    }
    return lo;
}

// Each look starts from the interval the last one hit and uses its code span, so the guesses
// correct themselves where the curve bends.
double TNominalInverse::TemperatureFarther(double code, std::size_t j, std::size_t& near) {
    for (int look = 0; look < kMoreLooks; ++look) {
        j = Guess(code, j);
        if (Holds(j, code)) {
            near = j;
            return Interpolate(j, code);
        }
    }
    return TemperatureAnywhere(code, near);
}

double TNominalInverse::TemperatureAnywhere(double code, std::size_t& near) {
    TSide side = TSide::tsBelow;
    if (Beyond(code, side)) {
        Extend(side, code);
        // Asked again because Extend may have closed the side before reaching the code. In that
        // case `near` is left as it was.
        TSide still = side;
        if (Beyond(code, still))
            return SolveBeyond(side, code);
        // The new nodes may have shifted the old index, so the search restarts from the outermost
        // interval on that side.
        near = side == TSide::tsBelow ? 0 : FNodes.size() - 2;
    }
    near = Bracket(code, Guess(code, near));
    return Interpolate(near, code);
}

double TNominalInverse::CodeSlope(std::size_t j) const {
    // The derivative at node j of the polynomial through the (up to) five nodes around it.
    const std::size_t n = FNodes.size();
    const std::size_t width = std::min<std::size_t>(kSlopeNodes, n);
    // Centres the window on j and shifts it inwards at the ends. With 10 nodes, j = 4 uses nodes 2
    // .. 6, j = 0 uses 0 .. 4 and j = 9 uses 5 .. 9.
    const std::size_t first = std::min(j > width / 2 ? j - width / 2 : 0, n - width);
    double t[kSlopeNodes];
    double c[kSlopeNodes];
    for (std::size_t k = 0; k < width; ++k) {
        t[k] = FNodes[first + k].Temperature;
        c[k] = FNodes[first + k].Code;
    }
    if (width == kSlopeNodes && first + 2 == j && EvenlySpaced(t)) {
        const double h = (t[4] - t[0]) / 4;
        // The usual five-point central difference; codes 0, 1, 2, 3, 4 at steps of 1 give (0 - 8 +
        // 24 - 4) / 12 = 1.
        return (c[0] - 8 * c[1] + 8 * c[3] - c[4]) / (12 * h);
    }
    const double x = FNodes[j].Temperature;
    double slope = 0;
    for (std::size_t k = 0; k < width; ++k) {
        // The derivative at x of the Lagrange basis polynomial of node k, by the product rule:
        // each m contributes the product with its own factor differentiated. With two nodes the
        // sum is the plain difference quotient.
        double weight = 0;
        for (std::size_t m = 0; m < width; ++m) {
            if (m == k)
                continue;
            double term = 1 / (t[k] - t[m]);
            for (std::size_t l = 0; l < width; ++l)
                if (l != k && l != m)
                    term *= (x - t[l]) / (t[k] - t[l]);
            weight += term;
        }
        slope += weight * c[k];
    }
    return slope;
}

void TNominalInverse::UpdateSlopes(std::size_t first, std::size_t last) {
    const std::size_t n = FNodes.size();
    const std::size_t end = std::min(last + 1, n);
    // All slopes come first, because an interval's figures also need the slope of its far node.
    for (std::size_t j = first; j < end; ++j) FNodes[j].Slope = 1 / CodeSlope(j);
    // Starts one node early: the interval ending at `first` depends on the slope just changed.
    for (std::size_t j = first > 0 ? first - 1 : 0; j < end; ++j) {
        const std::size_t k = j + 1 < n ? j : j - 1;
        TNode& node = FNodes[j];
        const TNode& a = FNodes[k];
        const TNode& b = FNodes[k + 1];
        const double span = b.Code - a.Code;
        node.InverseSpan = 1 / span;
        // (2s^3 - 3s^2 + 1) Ta + (s^3 - 2s^2 + s) span ma + (-2s^3 + 3s^2) Tb
        // + (s^3 - s^2) span mb, gathered by powers of s.
        const double rise = b.Temperature - a.Temperature;
        node.K1 = span * a.Slope;
        // On a straight stretch both terms vanish: codes 0 to 10 over 20 to 25 degrees with slopes
        // of 0.5 give K1 = 5, K2 = 15 - 15 = 0 and K3 = 10 - 10 = 0.
        node.K2 = static_cast<float>(3 * rise - span * (2 * a.Slope + b.Slope));
        node.K3 = static_cast<float>(span * (a.Slope + b.Slope) - 2 * rise);
    }
}

}  // namespace quenlox
