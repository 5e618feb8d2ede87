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

/// Nodes added to a side at least at once; later additions double what the side has.
constexpr std::size_t kFirstExtension = 16;
/// Bisection beyond the nodes stops at this share of the temperature (or 1 degree).
constexpr long double kRelativeTolerance = 1e-13L;
constexpr int kMaxBisections = 200;
/// The slope at a node is that of the polynomial through this many nodes around it.
constexpr std::size_t kSlopeNodes = 5;

constexpr long double kNoTemperature = std::numeric_limits<long double>::quiet_NaN();

int SignOf(long double v) {
    return (v > 0) - (v < 0);
}

}  // namespace

TNominalInverse::TNominalInverse(std::vector<long double> temperatures,
                                 std::vector<long double> codes, TCodeFunction code,
                                 long double low, long double high, long double spacing)
    : FTemperatures(std::move(temperatures)),
      FCodes(std::move(codes)),
      FCode(std::move(code)),
      FLow(low),
      FHigh(high),
      FSpacing(spacing) {
    QUENLOX_ASSERT(!FCodes.empty() && FCodes.size() == FTemperatures.size(),
                   "the nominal inverse needs nodes");
    if (FCodes.size() == 1) {
        // One node tells no direction: the next one above does (or, at the domain's end,
        // the one below).
        const long double t = FTemperatures.front();
        const bool above = t + spacing <= high;
        const long double next = above ? t + spacing : t - spacing;
        const long double nextCode = FCode(next);
        FTemperatures.insert(above ? FTemperatures.end() : FTemperatures.begin(), next);
        FCodes.insert(above ? FCodes.end() : FCodes.begin(), nextCode);
        FAddedBelow = above ? 0 : 1;
    }
    const int direction = SignOf(FCodes.back() - FCodes.front());
    for (std::size_t k = 0; k + 1 < FCodes.size(); ++k)
        if (direction == 0 || SignOf(FCodes[k + 1] - FCodes[k]) != direction)
            throw Error(msg::FormatFormulaNotMonotonic(FormatGeneral(FTemperatures[k])));
    FRising = direction > 0;
    FSlopes.resize(FCodes.size());
    UpdateSlopes(0, FCodes.size() - 1);
}

bool TNominalInverse::PastCode(long double nodeCode, long double code, TSide side) const {
    const bool downward = (side == TSide::tsBelow) == FRising;
    return downward ? nodeCode <= code : nodeCode >= code;
}

bool TNominalInverse::Beyond(long double code, TSide& side) const {
    const long double first = FCodes.front();
    const long double last = FCodes.back();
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

void TNominalInverse::Extend(TSide side, long double code) {
    TEnd& end = side == TSide::tsBelow ? FBelow : FAbove;
    const bool below = side == TSide::tsBelow;
    TSide beyond = side;
    while (end.Open && Beyond(code, beyond) && beyond == side) {
        const std::size_t count = std::max(kFirstExtension, FCodes.size() / 8);
        std::vector<long double> t;
        std::vector<long double> c;
        long double lastT = below ? FTemperatures.front() : FTemperatures.back();
        long double lastCode = below ? FCodes.front() : FCodes.back();
        const long double bound = below ? FLow : FHigh;
        const long double towards = below ? -1 : 1;
        for (std::size_t k = 0; k < count; ++k) {
            long double next = lastT + towards * FSpacing;
            const bool atBound = below ? next <= bound : next >= bound;
            if (atBound)
                next = bound;
            long double nextCode;
            try {
                nextCode = FCode(next);
            } catch (const Error&) {
                end.Open = false;
                end.Stop = next;
                break;
            }
            const bool continues = (nextCode > lastCode) == (FRising != below) &&
                                   nextCode != lastCode && next != lastT;
            if (!continues) {
                end.Open = false;
                end.Stop = next;
                break;
            }
            t.push_back(next);
            c.push_back(nextCode);
            lastT = next;
            lastCode = nextCode;
            if (atBound) {
                end.Open = false;
                end.Stop = next;
                break;
            }
        }
        if (t.empty())
            break;
        const std::size_t added = t.size();
        if (below) {
            std::reverse(t.begin(), t.end());
            std::reverse(c.begin(), c.end());
            FTemperatures.insert(FTemperatures.begin(), t.begin(), t.end());
            FCodes.insert(FCodes.begin(), c.begin(), c.end());
            FSlopes.insert(FSlopes.begin(), added, 0);
            FAddedBelow += added;
            UpdateSlopes(0, std::min(added + kSlopeNodes, FCodes.size() - 1));
        } else {
            const std::size_t first = FCodes.size();
            FTemperatures.insert(FTemperatures.end(), t.begin(), t.end());
            FCodes.insert(FCodes.end(), c.begin(), c.end());
            FSlopes.resize(FCodes.size());
            UpdateSlopes(first > kSlopeNodes ? first - kSlopeNodes : 0, FCodes.size() - 1);
        }
    }
}

long double TNominalInverse::SolveBeyond(TSide side, long double code) {
    TEnd& end = side == TSide::tsBelow ? FBelow : FAbove;
    if (end.KnownUnreachable && PastCode(code, end.Unreachable, side))
        return kNoTemperature;
    const bool below = side == TSide::tsBelow;
    long double lo = below ? FTemperatures.front() : FTemperatures.back();
    long double loCode = below ? FCodes.front() : FCodes.back();
    long double hi = end.Stop;
    long double hiCode = 0;
    bool found = false;
    const long double tolerance = kRelativeTolerance * std::max(1.0L, std::fabs(lo));
    for (int i = 0; i < kMaxBisections && std::fabs(hi - lo) > tolerance; ++i) {
        const long double middle = lo + (hi - lo) / 2;
        if (middle == lo || middle == hi)
            break;
        try {
            const long double middleCode = FCode(middle);
            if (PastCode(middleCode, code, side)) {
                hi = middle;
                hiCode = middleCode;
                found = true;
            } else {
                lo = middle;
                loCode = middleCode;
            }
        } catch (const Error&) {
            hi = middle;
        }
    }
    if (!found) {
        if (!end.KnownUnreachable || PastCode(end.Unreachable, code, side))
            end.Unreachable = code;
        end.KnownUnreachable = true;
        return kNoTemperature;
    }
    if (hiCode == loCode)
        return lo;
    return lo + (hi - lo) * (code - loCode) / (hiCode - loCode);
}

std::size_t TNominalInverse::Bracket(long double code, std::size_t near) const {
    const std::size_t last = FCodes.size() - 1;
    const auto below = [&](std::size_t j) {
        return FRising ? FCodes[j] <= code : FCodes[j] >= code;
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

long double TNominalInverse::Interpolate(std::size_t j, long double code) const {
    const long double ca = FCodes[j];
    const long double span = FCodes[j + 1] - ca;
    const long double s = (code - ca) / span;
    const long double r = 1 - s;
    const long double h00 = (1 + 2 * s) * r * r;
    const long double h10 = s * r * r;
    const long double h01 = s * s * (3 - 2 * s);
    const long double h11 = -s * s * r;
    return h00 * FTemperatures[j] + h10 * span * FSlopes[j] + h01 * FTemperatures[j + 1] +
           h11 * span * FSlopes[j + 1];
}

long double TNominalInverse::TemperatureOf(long double code, std::size_t& near) {
    TSide side = TSide::tsBelow;
    if (Beyond(code, side)) {
        Extend(side, code);
        TSide still = side;
        if (Beyond(code, still))
            return SolveBeyond(side, code);
        near = side == TSide::tsBelow ? 0 : FCodes.size() - 2;
    }
    near = Bracket(code, near);
    return Interpolate(near, code);
}

long double TNominalInverse::CodeSlope(std::size_t j) const {
    // The derivative at node j of the polynomial through the (up to) five nodes around it.
    const std::size_t n = FCodes.size();
    const std::size_t width = std::min<std::size_t>(kSlopeNodes, n);
    const std::size_t first = std::min(j > width / 2 ? j - width / 2 : 0, n - width);
    const long double x = FTemperatures[j];
    long double slope = 0;
    for (std::size_t k = first; k < first + width; ++k) {
        const long double xk = FTemperatures[k];
        long double weight = 0;
        for (std::size_t m = first; m < first + width; ++m) {
            if (m == k)
                continue;
            long double term = 1 / (xk - FTemperatures[m]);
            for (std::size_t l = first; l < first + width; ++l)
                if (l != k && l != m)
                    term *= (x - FTemperatures[l]) / (xk - FTemperatures[l]);
            weight += term;
        }
        slope += weight * FCodes[k];
    }
    return slope;
}

void TNominalInverse::UpdateSlopes(std::size_t first, std::size_t last) {
    const std::size_t end = std::min(last + 1, FCodes.size());
    for (std::size_t j = first; j < end; ++j) FSlopes[j] = 1 / CodeSlope(j);
}

}  // namespace quenlox
