/*
 * Checks the temperature model used by the fit against the formula 1/(A + B·ln R + C·ln³R) -
 * 273.15 and its derivatives, then checks that inputs without a finite result throw an Error with
 * the matching message.
 */
#include "fit/SteinhartHartModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

TEST(SteinhartHartModel, GivesCelsiusAndTheDerivativesByABC) {
    const VectorDouble a{0, 1.129148e-3, 2.34125e-4, 8.76741e-8};
    VectorDouble dyda(4, 0.0);
    double y = 0;
    SteinhartHartModel(10000, a, 2, y, dyda);
    const double l = std::log(10000.0);
    const double c = a[1] + a[2] * l + a[3] * l * l * l;
    EXPECT_NEAR(y, 25.0, 0.01);  // the published 10 kOhm coefficients
    EXPECT_DOUBLE_EQ(y, 1 / c - 273.15);
    EXPECT_DOUBLE_EQ(dyda[1], -1 / (c * c));
    EXPECT_DOUBLE_EQ(dyda[2], -l / (c * c));
    EXPECT_DOUBLE_EQ(dyda[3], -l * l * l / (c * c));
}

TEST(SteinhartHartModel, RaisesFloatingPointFaultsInsteadOfReturningNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct TCase {
        double x;
        VectorDouble a;
        std::string_view message;
    } cases[] = {
        {0, {0, 1e-3, 2e-4, 1e-7}, msg::kInvalidFloatingPointOperation},
        {-10, {0, 1e-3, 2e-4, 1e-7}, msg::kInvalidFloatingPointOperation},
        {nan, {0, 1e-3, 2e-4, 1e-7}, msg::kInvalidFloatingPointOperation},
        {10000, {0, 0, 0, 0}, msg::kFloatingPointDivisionByZero},
        {1, {0, 1e-310, 0, 0}, msg::kFloatingPointOverflow},
        {1e300, {0, 1e-3, 1e300, 1e300}, msg::kFloatingPointOverflow},
    };
    // With x = 1 the logarithm is 0, so c = 1e-310 and 1/c exceeds the double range: overflow, not
    // division by zero. With x = 1e300, ln x is about 691 and C·ln³x about 3.3e308, which is too
    // large already.
    for (const auto& c : cases) {
        VectorDouble dyda(4, 0.0);
        double y = 0;
        try {
            SteinhartHartModel(c.x, c.a, 3, y, dyda);
            ADD_FAILURE() << "no error at x = " << c.x;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message) << "x = " << c.x;
        }
    }
}

}  // namespace
}  // namespace quenlox
