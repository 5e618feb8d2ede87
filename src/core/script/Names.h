#pragma once
// Case-insensitive name keys: every name of the language (keywords, variables, routines,
// library functions, types) compares without regard to case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quenlox::script {

/// ASCII upper case; names are ASCII, and the C library's toupper would consult the locale.
inline char FoldName(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // Names are mostly written as declared: equal bytes skip the folding.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldName(a[i]) != FoldName(b[i]))
            return false;
    return true;
}

/// Byte-wise equality without a library call, for the short texts compared on every run.
inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

struct TNameHash {
    std::size_t operator()(std::string_view name) const {
        std::size_t hash = 14695981039346656037ull;
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(FoldName(c))) * 1099511628211ull;
        return hash;
    }
};

struct TNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};

/// Names to numbers, case-insensitive, by open addressing on the names' keys. The names
/// are views; their text must outlive the table. A table of a short formula lives in
/// place, and one never used costs no initialisation.
class TNameTable {
  public:
    TNameTable() {}
    TNameTable(const TNameTable&) = delete;
    TNameTable& operator=(const TNameTable&) = delete;

    /// The number of `name`, or -1.
    int Find(std::string_view name) const { return FCount == 0 ? -1 : Find(name, KeyOf(name)); }
    /// The same, with KeyOf(name) at hand.
    int Find(std::string_view name, std::uint32_t key) const {
        if (FCount == 0)
            return -1;
        const std::size_t mask = FCapacity - 1;
        for (std::size_t i = Home(key, mask);; i = (i + 1) & mask) {
            const TEntry& entry = FSlots[i];
            if (entry.Text == nullptr)
                return -1;
            if (entry.Key == key && SameName(entry.Name(), name))
                return entry.Value;
        }
    }
    bool Contains(std::string_view name) const { return Find(name) >= 0; }
    /// Adds a name not yet in the table.
    void Add(std::string_view name, int value) { Add(name, value, KeyOf(name)); }
    /// The same, with KeyOf(name) at hand.
    void Add(std::string_view name, int value, std::uint32_t key) {
        // At most half full, so that a search ends after a probe or two.
        if (2 * (FCount + 1) > FCapacity)
            Grow();
        Insert({name.data(), name.size(), value, key});
        ++FCount;
    }
    void Clear() {
        for (std::size_t i = 0; i < FCapacity; ++i) FSlots[i].Text = nullptr;
        FCount = 0;
    }

    /// The same for names that differ only in case (clearing bit 5 maps a letter of
    /// either case to one byte); compared before the names, so that a search compares the
    /// text of hardly any name but the one it finds.
    static constexpr std::uint32_t KeyOf(std::string_view name) {
        std::uint32_t key = 0;
        for (char c : name) key = NextKey(key, c);
        return key;
    }
    /// The key of a name extended by `c`, for a scanner that keys a name as it reads it.
    static constexpr std::uint32_t NextKey(std::uint32_t key, char c) {
        return key * 31 + (static_cast<unsigned char>(c) & 0xDFu);
    }

  private:
    // Trivial, so that the unused entries cost no initialisation.
    struct TEntry {
        const char* Text;  ///< null: a free slot
        std::size_t Length;
        int Value;
        std::uint32_t Key;
        std::string_view Name() const { return {Text, Length}; }
    };

    /// Where the search for `key` starts: the key's top bits after a multiplicative mix.
    static std::size_t Home(std::uint32_t key, std::size_t mask) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    void Insert(const TEntry& entry) {
        const std::size_t mask = FCapacity - 1;
        std::size_t i = Home(entry.Key, mask);
        while (FSlots[i].Text != nullptr) i = (i + 1) & mask;
        FSlots[i] = entry;
    }
    void Grow() {
        TEntry* old = FSlots;
        const std::size_t oldCapacity = FCapacity;
        const std::size_t capacity = oldCapacity == 0 ? kInlineSlots : 2 * oldCapacity;
        std::unique_ptr<TEntry[]> heap;
        if (capacity > kInlineSlots)
            heap.reset(new TEntry[capacity]);
        FSlots = heap ? heap.get() : FInline.data();
        FCapacity = capacity;
        for (std::size_t i = 0; i < capacity; ++i) FSlots[i].Text = nullptr;
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i].Text != nullptr)
                Insert(old[i]);
        FHeap = std::move(heap);
    }

    static constexpr std::size_t kInlineSlots = 16;
    TEntry* FSlots = nullptr;
    std::size_t FCapacity = 0;
    std::size_t FCount = 0;
    std::unique_ptr<TEntry[]> FHeap;
    std::array<TEntry, kInlineSlots> FInline;
};

}  // namespace quenlox::script
