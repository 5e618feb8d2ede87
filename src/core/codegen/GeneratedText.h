#pragma once
// A generated text: the bytes of its file, held as the expanded template and
// the places in it where the table's data block goes. The block is written from the
// table's codes when the text is read (TTableBlock, codegen/TableFormat.h), so that the
// texts of a million-row table take little more than the memory of its codes until they
// are shown or saved.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codegen/CodeStyle.h"
#include "codegen/TableFormat.h"
#include "io/TextFile.h"

namespace quenlox {

class TGeneratedText {
  public:
    TGeneratedText() = default;
    TGeneratedText(std::string bytes) : FText(std::move(bytes)) {}
    TGeneratedText(const char* bytes) : FText(bytes) {}
    /// `text` with `block` at each of `places` (offsets into `text`, not falling).
    TGeneratedText(std::string text, std::vector<std::size_t> places,
                   std::shared_ptr<const TTableBlock> block);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    /// The bytes, in order, in pieces.
    void Write(const TTextSink& sink) const;
    /// The bytes at once: made on first use and kept (shared with the copies made after).
    /// Not for concurrent use.
    const std::string& Bytes() const;
    /// The text, which holds CR LF lines, with the line end `lineEnd` (as WithLineEnd of
    /// codegen/Templates.h gives its bytes).
    TGeneratedText WithLineEnd(TLineEnd lineEnd) const;

    /// The same bytes; texts that hold the same block compare without writing it.
    friend bool operator==(const TGeneratedText& a, const TGeneratedText& b);

  private:
    std::string FText;
    std::vector<std::size_t> FPlaces;
    std::shared_ptr<const TTableBlock> FBlock;
    mutable std::shared_ptr<const std::string> FBytes;
};

}  // namespace quenlox
