/*
 * Keeps a generated text as a template plus insertion offsets and joins them with the shared data
 * block on demand. Write is the one routine that interleaves the two; Bytes collects its pieces
 * into a cached string, and size works out the same length without writing. Changing the line end
 * makes a new text and leaves this one as it was.
 */
#include "codegen/GeneratedText.h"

namespace quenlox {

TGeneratedText::TGeneratedText(std::string text, std::vector<std::size_t> places,
                               std::shared_ptr<const TTableBlock> block)
    : FText(std::move(text)), FPlaces(std::move(places)), FBlock(std::move(block)) {
    // A block that is inserted nowhere is dropped, so the other methods can take a null FBlock to
    // mean that FText is the whole text.
    if (FPlaces.empty())
        FBlock.reset();
}

std::size_t TGeneratedText::size() const {
    return FText.size() + (FBlock ? FPlaces.size() * FBlock->Size() : 0);
}

void TGeneratedText::Write(const TTextSink& sink) const {
    std::size_t written = 0;
    for (const std::size_t place : FPlaces) {
        if (place > written)
            sink(std::string_view(FText).substr(written, place - written));
        FBlock->Write(sink);
        written = place;
    }
    if (written < FText.size())
        sink(std::string_view(FText).substr(written));
}

const std::string& TGeneratedText::Bytes() const {
    if (!FBlock)
        return FText;
    if (!FBytes) {
        auto bytes = std::make_shared<std::string>();
        bytes->reserve(size());
        Write([&bytes](std::string_view piece) { *bytes += piece; });
        FBytes = std::move(bytes);
    }
    return *FBytes;
}

TGeneratedText TGeneratedText::WithLineEnd(TLineEnd lineEnd) const {
    if (lineEnd == TLineEnd::leCrLf)
        return *this;
    // Every CR of CR LF lines is followed by its LF: dropping them all leaves LF lines, and
    // a place moves back by the CRs before it.
    std::string text;
    text.reserve(FText.size());
    std::vector<std::size_t> places;
    places.reserve(FPlaces.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < FText.size(); ++i) {
        // A place is moved before its character is copied, so it becomes the length of the output
        // so far: in "a CR LF b" place 3 becomes 2. The loop handles several equal places, and the
        // one after the scan handles places at the very end of the text.
        for (; next < FPlaces.size() && FPlaces[next] == i; ++next) places.push_back(text.size());
        if (FText[i] != '\r')
            text += FText[i];
    }
    for (; next < FPlaces.size(); ++next) places.push_back(text.size());
    if (!FBlock)
        return TGeneratedText(std::move(text));
    return TGeneratedText(std::move(text), std::move(places),
                          FBlock->LineEnd() == lineEnd ? FBlock : FBlock->WithLineEnd(lineEnd));
}

bool operator==(const TGeneratedText& a, const TGeneratedText& b) {
    if (a.FBlock && b.FBlock)
        return a.FText == b.FText && a.FPlaces == b.FPlaces &&
               (a.FBlock == b.FBlock || *a.FBlock == *b.FBlock);
    if (!a.FBlock && !b.FBlock)
        return a.FText == b.FText;
    // Just one side has a block here, so the bytes must be compared; the cheap size test comes
    // first to avoid building them in vain.
    return a.size() == b.size() && a.Bytes() == b.Bytes();
}

}  // namespace quenlox
