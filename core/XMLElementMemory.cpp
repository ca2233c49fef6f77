// Where elements live. While a document is read on a thread, its new
// elements are cut from blocks of that read instead of taking one heap block
// each; any other element gets a heap block of its own. Every element still
// dies on its own: a block counts the living elements cut from it (and the
// read while it cuts from it) and is freed when the count reaches zero, so an
// element may outlive its document, move to another one or die on another
// thread.
#include "core/XML.h"

#include <algorithm>
#include <atomic>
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
  std::size_t size;  // bytes after the header
  std::size_t used;

  char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

// Stands before every element: the block it was cut from (null for a heap
// block of its own) and the element's size.
struct alignas(16) Tag {
  Block* block;
  std::size_t size;
};

constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = 64 * 1024;

struct Reading {
  Block* block = nullptr;
  std::size_t nextSize = kFirstBlock;
  unsigned depth = 0;
};
thread_local Reading t_reading;

void Release(Block* block) {
  if (block->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  ASAN_UNPOISON_MEMORY_REGION(block->Bytes(), block->size);
  block->~Block();
  std::free(block);
}

Block* NewBlock(std::size_t size) {
  void* memory = std::malloc(sizeof(Block) + size);
  if (memory == nullptr) throw std::bad_alloc();
  Block* block = new (memory) Block{{1}, size, 0};  // the read holds it
  ASAN_POISON_MEMORY_REGION(block->Bytes(), size);
  return block;
}

}  // namespace

void* XMLElement::operator new(std::size_t size) {
  const std::size_t need = sizeof(Tag) + ((size + 15) & ~static_cast<std::size_t>(15));
  Reading& reading = t_reading;
  Tag* tag;
  if (reading.depth > 0 && need <= kFirstBlock) {
    Block* block = reading.block;
    if (block == nullptr || block->size - block->used < need) {
      Block* fresh = NewBlock(reading.nextSize);
      reading.nextSize = std::min(2 * reading.nextSize, kLargestBlock);
      if (block != nullptr) Release(block);
      reading.block = block = fresh;
    }
    char* at = block->Bytes() + block->used;
    block->used += need;
    block->holders.fetch_add(1, std::memory_order_relaxed);
    ASAN_UNPOISON_MEMORY_REGION(at, sizeof(Tag) + size);
    tag = new (at) Tag{block, size};
  } else {
    tag = new (::operator new(sizeof(Tag) + size)) Tag{nullptr, size};
  }
  return tag + 1;
}

void XMLElement::operator delete(void* element) noexcept {
  if (element == nullptr) return;
  Tag* tag = static_cast<Tag*>(element) - 1;
  Block* block = tag->block;
  if (block == nullptr) {
    ::operator delete(tag);
    return;
  }
  ASAN_POISON_MEMORY_REGION(element, tag->size);  // a use after delete is still reported
  Release(block);
}

void XMLElement::BeginRead() { ++t_reading.depth; }

void XMLElement::EndRead() {
  Reading& reading = t_reading;
  if (--reading.depth > 0) return;
  if (reading.block != nullptr) Release(reading.block);
  reading.block = nullptr;
  reading.nextSize = kFirstBlock;
}

}  // namespace Vek::Strings
