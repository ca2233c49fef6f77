// Where elements and their texts live. While a document is read on a
// thread, its new elements, their names, attribute lists and texts are cut
// from blocks of that read instead of taking one heap block each; any other
// element gets a heap block of its own, and so does any text set later.
//
// Every element still dies on its own: a block counts the living elements
// cut from it, and is freed when the count reaches zero. Texts are not
// counted: they are cut after the element they belong to, so they lie in
// its block or in one cut after it, and each block holds on to the one that
// was cut after it. A block is therefore freed when its own elements and
// every element of the blocks before it are gone; an element may outlive
// its document, move to another one or die on another thread.
//
// The read's own hold on the block it cuts from is a large count taken when
// the block is made; it gives back what it did not hand out when it moves
// on, so cutting an element costs no atomic operation. Deleting a whole
// tree gathers the elements of one block and lets go of them in one step.
#include "core/XML.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PELVORA_XML_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELVORA_XML_POISON 1
#endif
#endif
#ifdef PELVORA_XML_POISON
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#endif

namespace Vek::Strings {

namespace {

struct alignas(16) Block {
  std::atomic<std::size_t> holders;
  Block* next;       // the block cut after this one, which this one holds
  std::size_t size;  // bytes after the header

  char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

// Stands before every element: the block it was cut from, null for a heap
// block of its own.
struct Tag {
  Block* block;
};

static_assert(sizeof(Tag) == sizeof(XMLReadMemory::block) && alignof(XMLElement) <= 8);
constexpr std::size_t kLargestBlock = 64 * 1024;
// The read's hold on the block it cuts from; more than a block can hand out.
constexpr std::size_t kReadHold = std::size_t{1} << 40;

thread_local XMLReadMemory t_reading;

// Lets go of count holds on block; a block that nobody holds any more is
// freed and lets go of the one after it.
void Release(Block* block, std::size_t count) {
  while (block != nullptr && block->holders.fetch_sub(count, std::memory_order_acq_rel) == count) {
    Block* next = block->next;
    ASAN_UNPOISON_MEMORY_REGION(block->Bytes(), block->size);  // deleted elements are poisoned
    block->~Block();
    std::free(block);
    block = next;
    count = 1;
  }
}

struct Deleting {
  Block* block = nullptr;
  std::size_t count = 0;  // holds on block not yet let go of
  unsigned depth = 0;
};
thread_local Deleting t_deleting;

void Flush(Deleting& deleting) {
  if (deleting.block != nullptr) Release(deleting.block, deleting.count);
  deleting.block = nullptr;
  deleting.count = 0;
}

}  // namespace

// The new block is held by the one before it, which the read lets go of.
void XMLReadMemory::NewBlock(std::size_t bytes) {
  Block* old = static_cast<Block*>(block);
  const std::size_t size = std::max(nextSize, bytes);
  void* memory = std::malloc(sizeof(Block) + size);
  if (memory == nullptr) throw std::bad_alloc();
  Block* fresh = new (memory) Block{{kReadHold + (old != nullptr ? 1 : 0)}, nullptr, size};
  nextSize = std::min(2 * nextSize, kLargestBlock);
  if (old != nullptr) {
    old->next = fresh;
    Release(old, kReadHold - handedOut);
  }
  block = fresh;
  next = fresh->Bytes();
  end = next + size;
  handedOut = 0;
}

void* XMLElement::operator new(std::size_t size) {
  XMLReadMemory& reading = t_reading;
  if (reading.depth == 0) return new (::operator new(sizeof(Tag) + size)) Tag{nullptr} + 1;
  return reading.CutElement(XMLReadMemory::Rounded(size));
}

void XMLElement::operator delete(void* element, std::size_t size) noexcept {
  if (element == nullptr) return;
  Tag* tag = static_cast<Tag*>(element) - 1;
  Block* block = tag->block;
  if (block == nullptr) {
    ::operator delete(tag);
    return;
  }
  ASAN_POISON_MEMORY_REGION(tag, sizeof(Tag) + size);  // a use after delete is still reported
  Deleting& deleting = t_deleting;
  if (deleting.depth == 0) {
    Release(block, 1);
  } else if (block == deleting.block) {
    ++deleting.count;
  } else {
    Flush(deleting);
    deleting.block = block;
    deleting.count = 1;
  }
}

XMLReadMemory& XMLElement::BeginRead() {
  XMLReadMemory& reading = t_reading;
  ++reading.depth;
  return reading;
}

void XMLElement::EndRead() {
  XMLReadMemory& reading = t_reading;
  if (--reading.depth > 0) return;
  if (reading.block != nullptr) Release(static_cast<Block*>(reading.block), kReadHold - reading.handedOut);
  reading = XMLReadMemory();
}

void XMLElement::BeginDeletes() { ++t_deleting.depth; }

void XMLElement::EndDeletes() {
  Deleting& deleting = t_deleting;
  if (--deleting.depth == 0) Flush(deleting);
}

}  // namespace Vek::Strings
