#pragma once
// The one container of numeric rows: (temperature, value) pairs, value a resistance in
// ohms or an ADC code, with running extremes.
//
// Created with a positive capacity the table is a fixed ring: the k-th row added lands
// in slot (k - 1) mod Capacity while Count keeps counting. Created with capacity <= 0
// it grows by doubling and always keeps a free slot after the last row.
//
// Slots after the last one written since the columns were last filled hold one value
// (0 for new slots, -999.0 after Clear) and take no memory: a sweep of n rows, whose
// table doubles to 2n slots after its last row, stores n rows.

#include <algorithm>
#include <span>
#include <vector>

namespace quenlox {

class TTableData {
  public:
    explicit TTableData(int capacity);

    /// Largest value added since the last write at slot 0; -1 when empty.
    long double MaxValue = -1;
    /// Extremes of the temperatures added since the last write at slot 0; 0 when empty.
    long double MaxTemperature = 0;
    long double MinTemperature = 0;
    /// Number of Add calls since construction or the last Clear.
    int Count = 0;

    /// Empties the table: every slot of both columns becomes -999.0, the extremes reset;
    /// Capacity and growability stay.
    void Clear();
    /// Appends a row. On a fixed table whose write position is not below its capacity
    /// (after SetCapacity shrank it) raises the assertion error; nothing is written.
    void Add(double temperature, double value);
    /// Add of each row in order; faster for a run of rows.
    void AddRows(const double* temperatures, const double* values, int count);
    /// Slot access, checked against the column length (not Count): an index outside it
    /// raises "Range check error".
    double GetValue(int index) const;
    double GetTemperature(int index) const;
    /// The first min(Count, column length) slots of each column, for reading many rows
    /// without a check per row; GetValue/GetTemperature of a row beyond them raises.
    std::span<const double> CountedValues() const { return Counted(Values); }
    std::span<const double> CountedTemperatures() const { return Counted(Temperatures); }
    /// Replaces the value of a row below Count ("Resistance Index to big " otherwise,
    /// "Range check error" outside the column); nothing is written on failure.
    void SetValue(int index, double value);
    /// Resizes both columns to n slots (n <= 0 is taken as 1); slots below n keep
    /// their contents. WritePos, Count and growability stay.
    void SetCapacity(int n);

    int Capacity() const { return FCapacity; }
    int WritePos() const { return FWritePos; }
    bool Growable() const { return FGrowable; }

  private:
    void CheckIndex(int index) const;
    std::span<const double> Counted(const std::vector<double>& column) const {
        return {column.data(),
                std::min(column.size(), static_cast<std::size_t>(Count > 0 ? Count : 0))};
    }
    /// Both columns resized to n slots: those below n keep their contents, new ones are 0.
    void Resize(int n);
    /// The columns hold slots 0..n-1 in memory: slots added are FTail.
    void Store(std::size_t n);
    double SlotValue(const std::vector<double>& column, int index) const {
        return static_cast<std::size_t>(index) < column.size() ? column[index] : FTail;
    }

    /// Slots 0..Values.size()-1 in memory (both columns alike); the others up to
    /// FCapacity hold FTail.
    std::vector<double> Values;
    std::vector<double> Temperatures;
    double FTail = 0;
    bool FGrowable;
    int FCapacity;
    int FWritePos = 0;
};

}  // namespace quenlox
