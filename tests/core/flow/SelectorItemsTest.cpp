/*
 * Pins the value each selector item stands for, by calling the item functions directly. An item
 * outside a list falls back to a default in the first test, but raises an error for the result
 * units.
 */
#include "flow/SelectorItems.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

TEST(SelectorItems, ItemsStandForTheirValues) {
    using enum TRepresentationForm;
    // Items 7 and -1 lie outside the list and read as the table form.
    const std::pair<int, TRepresentationForm> forms[] = {
        {0, rfAnalytical}, {1, rfTable},   {2, rfBeta},  {3, rfPoints}, {4, rfRtd},
        {5, rfKty},        {6, rfRtTable}, {7, rfTable}, {-1, rfTable}};
    for (const auto& [item, form] : forms) EXPECT_EQ(FormOfItem(item), form) << item;
    EXPECT_EQ(ThermistorTypeOfItem(0), TThermistorType::ttNTC);
    EXPECT_EQ(ThermistorTypeOfItem(-1), TThermistorType::ttPTC);
    EXPECT_EQ(InputUnitsOfItem(1), TTemperatureUnitsEnum::mFahrenheit);
    EXPECT_EQ(InputUnitsOfItem(-1), TTemperatureUnitsEnum::mCelsius);
    // The bits are the item plus 6, so item 10 gives 16.
    EXPECT_EQ(AdcBitsOfItem(0), 6);
    EXPECT_EQ(AdcBitsOfItem(10), 16);
}

TEST(SelectorItems, ResultUnitsWithoutASelectionAreAnUnknownError) {
    EXPECT_EQ(ResultUnitsOfItem(0), TTemperatureUnitsEnum::mCelsius);
    EXPECT_EQ(ResultUnitsOfItem(1), TTemperatureUnitsEnum::mFahrenheit);
    for (int item : {-1, 2})
        EXPECT_EQ(ErrorMessageOf([&] { ResultUnitsOfItem(item); }), "Unknown error");
}

}  // namespace
}  // namespace quenlox
