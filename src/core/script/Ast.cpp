/*
 * Grows the node arena by linked heap blocks once its built-in first block runs short, and
 * releases everything when the arena dies.
 */
#include "script/Ast.h"

#include <algorithm>

namespace quenlox::script {

namespace {
constexpr std::align_val_t kBlockAlignment{
    alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16};
// A full 16 bytes for the link keep the nodes behind it aligned.
constexpr std::size_t kLinkBytes = 16;
}  // namespace

TNodeArena::~TNodeArena() {
    // Destructors run before any block is freed, because nodes and cleanup records may live in
    // those blocks.
    for (TCleanup* cleanup = FNewest; cleanup != nullptr;) {
        TCleanup* previous = cleanup->Previous;
        cleanup->DestroyNode(cleanup->Node);
        cleanup = previous;
    }
    while (FBlocks != nullptr) {
        TBlockLink* next = FBlocks->Next;
        ::operator delete(static_cast<void*>(FBlocks), kBlockAlignment);
        FBlocks = next;
    }
}

void TNodeArena::AddBlock(std::size_t bytes) {
    // Each block twice the last, so that a long text needs few of them.
    const std::size_t size = std::max(bytes, 2 * FLastBlockBytes);
    void* memory = ::operator new(kLinkBytes + size, kBlockAlignment);
    auto* link = static_cast<TBlockLink*>(memory);
    link->Next = FBlocks;
    FBlocks = link;
    // Whatever was left of the previous block stays unused from here on.
    FNext = static_cast<std::byte*>(memory) + kLinkBytes;
    FFree = size;
    FLastBlockBytes = size;
}

}  // namespace quenlox::script
