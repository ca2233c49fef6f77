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
// its document, move to another one or die on another thread. For the same
// reason the elements cut after a text in the same block may share it (a
// name met again). An element of a read finds its block from how far into
// the block it lies, which it keeps.
//
// The read's own hold on the block it cuts from is a large count taken when
// the block is made; it gives back what it did not hand out when it moves
// on, so cutting an element costs no atomic operation. Deleting a whole
// tree lets go of a run of elements of one block in one step.
// Freed blocks of the full size, up to 8 MiB of them, are kept for the next
// read, so that reading one document after another does not take fresh
// memory from the system (and touch its pages for the first time) each time.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "core/XML.h"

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

static_assert(alignof(XMLElement) <= 8 && sizeof(Block) % 8 == 0);
constexpr std::size_t kLargestBlock = 64 * 1024;
// The read's hold on the block it cuts from; more than a block can hand out.
constexpr std::size_t kReadHold = std::size_t{1} << 40;
// Freed blocks of the largest size kept for later reads: 8 MiB, as much as
// a document of some 100,000 elements takes.
constexpr unsigned kSpareBlocks = 128;

// The kept blocks, shared by all threads; never destroyed, so blocks freed
// during process exit still find it.
struct Spares {
  std::mutex lock;
  Block* first = nullptr;  // through Block::next
  unsigned count = 0;
};

Spares& TheSpares() {
  static auto* spares = new Spares();
  return *spares;
}

// Frees a block nobody holds, or keeps it for a later read.
void Recycle(Block* block) {
  if (block->size == kLargestBlock) {
    Spares& spares = TheSpares();
    const std::lock_guard<std::mutex> hold(spares.lock);
    if (spares.count < kSpareBlocks) {
      block->next = spares.first;
      spares.first = block;
      ++spares.count;
      ASAN_POISON_MEMORY_REGION(block->Bytes(), block->size);  // unused until taken again
      return;
    }
  }
  ASAN_UNPOISON_MEMORY_REGION(block->Bytes(), block->size);  // deleted elements are poisoned
  block->~Block();
  std::free(block);
}

// A kept block, or null when there is none.
Block* TakeSpare() {
  Spares& spares = TheSpares();
  const std::lock_guard<std::mutex> hold(spares.lock);
  Block* block = spares.first;
  if (block == nullptr) return nullptr;
  spares.first = block->next;
  --spares.count;
  ASAN_UNPOISON_MEMORY_REGION(block->Bytes(), block->size);
  return block;
}

thread_local XMLReadMemory t_reading;

// Lets go of count holds on block; a block that nobody holds any more is
// freed and lets go of the one after it.
void Release(Block* block, std::size_t count) {
  while (block != nullptr && block->holders.fetch_sub(count, std::memory_order_acq_rel) == count) {
    Block* next = block->next;
    Recycle(block);
    block = next;
    count = 1;
  }
}

}  // namespace

// The new block is held by the one before it, which the read lets go of.
void XMLReadMemory::NewBlock(std::size_t bytes) {
  Block* old = static_cast<Block*>(block);
  const std::size_t holds = kReadHold + (old != nullptr ? 1 : 0);
  Block* fresh = bytes <= kLargestBlock ? TakeSpare() : nullptr;
  if (fresh != nullptr) {
    fresh->holders.store(holds, std::memory_order_relaxed);
    fresh->next = nullptr;
  } else {
    const std::size_t size = std::max(nextSize, bytes);
    void* memory = std::malloc(sizeof(Block) + size);
    if (memory == nullptr) throw std::bad_alloc();
    fresh = new (memory) Block{{holds}, nullptr, size};
  }
  nextSize = std::min(2 * nextSize, kLargestBlock);
  const std::size_t size = fresh->size;
  if (old != nullptr) {
    old->next = fresh;
    Release(old, kReadHold - handedOut);
  }
  block = fresh;
  next = start = fresh->Bytes();
  end = next + size;
  handedOut = 0;
  // Names kept from the block before are not shared: its memory may come
  // back as a later block.
  for (const char*& kept : recent) kept = nullptr;
}

namespace {
// The block a read element was cut from.
inline Block* BlockOf(const XMLElement* element, std::uint16_t steps) {
  return reinterpret_cast<Block*>(const_cast<char*>(reinterpret_cast<const char*>(element)) - std::size_t{steps} * 8) -
         1;
}
}  // namespace

void XMLElement::operator delete(XMLElement* element, std::destroying_delete_t) noexcept {
  if (element == nullptr) return;
  if (!element->madeByRead_) {
    void* whole = dynamic_cast<void*>(element);  // a derived class's object may start before its element
    element->~XMLElement();
    ::operator delete(whole);
    return;
  }
  Block* block = BlockOf(element, element->blockSteps_);
  element->~XMLElement();
  ASAN_POISON_MEMORY_REGION(element, sizeof(XMLElement));  // a use after delete is still reported
  Release(block, 1);
}

inline bool XMLElement::HoldsOnlyReadMemory() const {
  if (name_.HasBlock() || content_.HasBlock()) return false;
  if (!attributes_) return true;
  if (attributes_->room != 0) return false;
  const HeldAttribute* held = attributes_->At();
  for (unsigned i = 0; i < attributes_->count; ++i)
    if (held[i].name.HasBlock() || held[i].value.HasBlock()) return false;
  return true;
}

// Trees are taken apart without recursion, each element once, from the
// top: an element's children are put in front of the elements still to go
// (its last child then leads on to its next sibling), and the element goes.
// An element the reader made that holds nothing outside the read's memory
// has nothing for its destructor to do: it is only counted off its block,
// and the count of a run of elements from one block is let go of at once
// (an element still to go keeps its block).
void XMLElement::DeleteChildren() {
  if (!first_) return;
  const bool referred = XML::typesReferToElements_.load(std::memory_order_relaxed);
  Block* counted = nullptr;
  std::size_t count = 0;
  XMLElement* at = first_;
  first_ = nullptr;
  childCount_ = 0;
  while (at) {
    XMLElement* next = at->next_;
    if (XMLElement* child = at->first_) {
      child->prev_->next_ = next;
      next = child;
      at->first_ = nullptr;
    }
    if (at->madeByRead_ && !referred && at->HoldsOnlyReadMemory()) {
      Block* block = BlockOf(at, at->blockSteps_);
      ASAN_POISON_MEMORY_REGION(at, sizeof(XMLElement));
      if (block != counted) {
        if (counted) Release(counted, count);
        counted = block;
        count = 0;
      }
      ++count;
    } else {
      delete at;
    }
    at = next;
  }
  if (counted) Release(counted, count);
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

}  // namespace Vek::Strings
