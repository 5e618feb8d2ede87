/*
 * Stores rows in two parallel columns and tracks their extremes, either as a fixed ring or as a
 * table that doubles. Only the leading slots are in memory; those after them, up to FCapacity, all
 * read as FTail. Writers therefore call Store before touching a slot, and Resize settles what the
 * tail stands for before the capacity grows. AddRows is a bulk path that leaves every reset,
 * growth or wrap to Add.
 */
#include "model/TableData.h"

#include <algorithm>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

/// The running extremes taking in one more row.
/// The running extremes; in double while every one of them is a double (they start as -1
/// and 0 and then take double rows), which compares exactly as long double does.
template <class Real>
struct TExtremes {
    Real MaxValue;
    Real MaxTemperature;
    Real MinTemperature;

    // A NaN held in MaxValue gives way to the next value, since no comparison with it holds. A NaN
    // temperature changes neither extreme here.
    void Take(double temperature, double value) {
        // Written as a negation so that a NaN value replaces MaxValue.
        if (!(value <= MaxValue))
            MaxValue = value;
        if (temperature > MaxTemperature)
            MaxTemperature = temperature;
        if (temperature < MinTemperature)
            MinTemperature = temperature;
    }
};

// Writes through raw pointers, so the caller must have brought all `count` slots into memory with
// Store first.
template <class Real>
void StoreRows(TExtremes<Real>& extremes, const double* temperatures, const double* values,
               double* slotTemperatures, double* slotValues, int count) {
    for (int k = 0; k < count; ++k) {
        slotTemperatures[k] = temperatures[k];
        slotValues[k] = values[k];
        extremes.Take(temperatures[k], values[k]);
    }
}

}  // namespace

// Growability is decided once, here; a later SetCapacity gives a growable table a positive
// capacity without making it a ring.
TTableData::TTableData(int capacity) : FGrowable(capacity <= 0), FCapacity(capacity) {}

// Growing a cleared table from 4 slots to 8 first stores -999.0 in slots 0 to 3, then sets the
// tail to 0 for slots 4 to 7. Without that step the old slots would start to read as 0.
void TTableData::Resize(int n) {
    const auto slots = static_cast<std::size_t>(n);
    if (slots < Values.size()) {
        Values.resize(slots);
        Temperatures.resize(slots);
    } else if (FTail != 0 && n > FCapacity) {
        // The slots up to the old capacity keep the tail's value, those after it are new.
        Store(static_cast<std::size_t>(std::max(FCapacity, 0)));
        FTail = 0;
    }
    FCapacity = n;
}

// Added slots take the value they already read as, so a reader sees no difference. Never shrinks
// the columns.
void TTableData::Store(std::size_t n) {
    if (n <= Values.size())
        return;
    Values.resize(n, FTail);
    Temperatures.resize(n, FTail);
}

void TTableData::Clear() {
    FWritePos = 0;
    Count = 0;
    std::fill(Values.begin(), Values.end(), -999.0);
    std::fill(Temperatures.begin(), Temperatures.end(), -999.0);
    // Covers the slots that are not in memory, so clearing allocates nothing.
    FTail = -999.0;
    MaxValue = -1;
    MaxTemperature = 0;
    MinTemperature = 0;
}

void TTableData::Add(double temperature, double value) {
    if (FWritePos >= FCapacity) {
        QUENLOX_ASSERT(FGrowable, msg::kAssertionFailure.data());
        Resize(FWritePos + 1);
    }
    Store(static_cast<std::size_t>(FWritePos) + 1);
    Temperatures[FWritePos] = temperature;
    Values[FWritePos] = value;
    // This also happens when a ring wraps: from then on the extremes leave out the older rows
    // still held in higher slots.
    if (FWritePos == 0) {
        MaxValue = value;
        MinTemperature = temperature;
        MaxTemperature = temperature;
    }
    TExtremes<long double> extremes{MaxValue, MaxTemperature, MinTemperature};
    extremes.Take(temperature, value);
    MaxValue = extremes.MaxValue;
    MaxTemperature = extremes.MaxTemperature;
    MinTemperature = extremes.MinTemperature;
    ++FWritePos;
    ++Count;
    // A table created with capacity 0 has 2 slots after its first row, 4 after the second and 8
    // after the fourth.
    if (FWritePos >= FCapacity) {
        if (FGrowable)
            Resize(FCapacity * 2);
        else
            FWritePos = 0;
    }
}

void TTableData::AddRows(const double* temperatures, const double* values, int count) {
    int i = 0;
    // The first slot resets the extremes; the last one grows or wraps: both the usual way.
    if (count > 0 && FWritePos == 0) {
        Add(temperatures[0], values[0]);
        i = 1;
    }
    // With capacity 8, write position 1 and 10 rows left, plain is min(10, 6) = 6: slots 1 to 6
    // are filled here and Add takes the other 4 rows.
    const int plain = std::min(count - i, std::max(FCapacity - 1 - FWritePos, 0));
    if (plain > 0) {
        Store(static_cast<std::size_t>(FWritePos) + static_cast<std::size_t>(plain));
        double* slotTemperatures = &Temperatures[static_cast<std::size_t>(FWritePos)];
        double* slotValues = &Values[static_cast<std::size_t>(FWritePos)];
        const double maxValue = static_cast<double>(MaxValue);
        const double maxTemperature = static_cast<double>(MaxTemperature);
        const double minTemperature = static_cast<double>(MinTemperature);
        // Fails when an extreme is not exactly a double, which the public long double fields
        // permit, or is NaN, which equals nothing.
        if (maxValue == MaxValue && maxTemperature == MaxTemperature &&
            minTemperature == MinTemperature) {
            TExtremes<double> extremes{maxValue, maxTemperature, minTemperature};
            StoreRows(extremes, &temperatures[i], &values[i], slotTemperatures, slotValues, plain);
            MaxValue = extremes.MaxValue;
            MaxTemperature = extremes.MaxTemperature;
            MinTemperature = extremes.MinTemperature;
        } else {
            TExtremes<long double> extremes{MaxValue, MaxTemperature, MinTemperature};
            StoreRows(extremes, &temperatures[i], &values[i], slotTemperatures, slotValues, plain);
            MaxValue = extremes.MaxValue;
            MaxTemperature = extremes.MaxTemperature;
            MinTemperature = extremes.MinTemperature;
        }
        FWritePos += plain;
        Count += plain;
        i += plain;
    }
    for (; i < count; ++i) Add(temperatures[i], values[i]);
}

void TTableData::CheckIndex(int index) const {
    // Compared with the capacity, not the length in memory, because tail slots are readable too.
    if (index < 0 || index >= std::max(FCapacity, 0))
        throw Error(std::string(msg::kRangeCheckError));
}

double TTableData::GetValue(int index) const {
    CheckIndex(index);
    return SlotValue(Values, index);
}

double TTableData::GetTemperature(int index) const {
    CheckIndex(index);
    return SlotValue(Temperatures, index);
}

void TTableData::SetValue(int index, double value) {
    // Both checks precede Store, so a refused index changes nothing. Count may exceed a ring's
    // capacity, hence the second check.
    QUENLOX_ASSERT(index < Count, msg::kResistanceIndexTooBig.data());
    CheckIndex(index);
    Store(static_cast<std::size_t>(index) + 1);
    Values[index] = value;
}

void TTableData::SetCapacity(int n) {
    if (n <= 0)
        n = 1;
    // A sweep adds its n rows next: room for them at once.
    Values.reserve(static_cast<std::size_t>(n));
    Temperatures.reserve(static_cast<std::size_t>(n));
    // FWritePos stays put even when n falls below it; the next Add then enlarges a growable table
    // and fails on a ring.
    Resize(n);
}

}  // namespace quenlox
