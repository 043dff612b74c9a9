// Slab allocation of components. The frame walks thousands of scripts of a few kinds; when each
// kind sits in its own run of memory the walk stays in the cache. Sizes are rounded up to 16
// bytes; each size has its own free list over 64 KiB slabs that live until the process ends.
// Components are made and freed on the game thread only. Sanitizer builds use the plain heap so
// that use-after-free of a component is still caught.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/scene.h"

#if defined(__SANITIZE_ADDRESS__)
#define HOOFSHOT_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOOFSHOT_PLAIN_HEAP 1
#endif
#endif

#ifndef HOOFSHOT_PLAIN_HEAP
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 2048;
constexpr std::size_t kSlab = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

class SizePools {
public:
    void* take(std::size_t size) {
        std::size_t cls = (size + kGranule - 1) / kGranule;
        FreeBlock*& head = free_[cls];
        if (!head) refill(cls);
        FreeBlock* b = head;
        head = b->next;
        return b;
    }
    void give(void* p, std::size_t size) {
        std::size_t cls = (size + kGranule - 1) / kGranule;
        auto* b = static_cast<FreeBlock*>(p);
        b->next = free_[cls];
        free_[cls] = b;
    }

private:
    void refill(std::size_t cls) {
        const std::size_t block = cls * kGranule;
        // Left as it comes: every block is built over before it is used.
        slabs_.push_back(std::unique_ptr<std::byte[]>(new std::byte[kSlab]));
        std::byte* base = slabs_.back().get();
        // Threaded back to front, so blocks are handed out in address order.
        for (std::size_t off = (kSlab / block) * block; off >= block; off -= block) {
            auto* b = reinterpret_cast<FreeBlock*>(base + off - block);
            b->next = free_[cls];
            free_[cls] = b;
        }
    }
    FreeBlock* free_[kLargest / kGranule + 1] = {};
    std::vector<std::unique_ptr<std::byte[]>> slabs_;
};

SizePools& pools() {
    static SizePools p;  // made on first use, so it outlives every world that allocates from it
    return p;
}

}  // namespace
#endif

namespace platform {

void* Component::operator new(std::size_t size) {
#ifdef HOOFSHOT_PLAIN_HEAP
    return ::operator new(size);
#else
    if (size > kLargest) return ::operator new(size);
    return pools().take(size);
#endif
}

void Component::operator delete(void* p, [[maybe_unused]] std::size_t size) noexcept {
#ifdef HOOFSHOT_PLAIN_HEAP
    ::operator delete(p);
#else
    if (size > kLargest)
        ::operator delete(p);
    else
        pools().give(p, size);
#endif
}

}  // namespace platform
