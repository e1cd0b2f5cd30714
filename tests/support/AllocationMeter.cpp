#include "AllocationMeter.h"

#include <cstddef>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_METER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_METER_ASAN 1
#endif

#ifdef VELMORA_METER_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <cerrno>
#include <malloc.h>
#endif

namespace testsupport {

namespace {

// The innermost meter open on this thread. A plain pointer: reading it allocates nothing, as
// it must not from inside the allocator.
thread_local AllocationMeter *t_meter = nullptr;

} // namespace

AllocationMeter::AllocationMeter()
    : m_outer(t_meter)
{
    t_meter = this;
}

AllocationMeter::~AllocationMeter()
{
    t_meter = m_outer;
}

void AllocationMeter::record(qint64 bytes)
{
    for (AllocationMeter *meter = t_meter; meter; meter = meter->m_outer) {
        meter->m_held += bytes;
        if (meter->m_held > meter->m_peak)
            meter->m_peak = meter->m_held;
    }
}

} // namespace testsupport

using testsupport::AllocationMeter;
using testsupport::t_meter;

#ifdef VELMORA_METER_ASAN

// The runtime calls these for every allocation and release, a reallocation being both; a
// release is seen while its block is still held, so its size can be asked.
namespace {

void onMalloc(const volatile void *, size_t size)
{
    if (t_meter)
        AllocationMeter::record(qint64(size));
}

void onFree(const volatile void *pointer)
{
    if (t_meter && pointer)
        AllocationMeter::record(-qint64(__sanitizer_get_allocated_size(pointer)));
}

// Before main, and so before any thread of the program.
const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;

} // namespace

bool AllocationMeter::watching()
{
    return hooked;
}

#else

// The C library's own allocator under the names the program and its libraries call, each
// block counted for the room it takes.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *pointer);
}

namespace {

void *taken(void *pointer)
{
    if (pointer && t_meter)
        AllocationMeter::record(qint64(malloc_usable_size(pointer)));
    return pointer;
}

void given(void *pointer)
{
    if (pointer && t_meter)
        AllocationMeter::record(-qint64(malloc_usable_size(pointer)));
}

} // namespace

extern "C" {

void *malloc(size_t size) noexcept
{
    return taken(__libc_malloc(size));
}

void *calloc(size_t count, size_t size) noexcept
{
    return taken(__libc_calloc(count, size));
}

void *realloc(void *pointer, size_t size) noexcept
{
    given(pointer);
    void *moved = __libc_realloc(pointer, size);
    // A failed reallocation leaves the block as it was.
    if (!moved && pointer && size > 0)
        return taken(pointer);
    return taken(moved);
}

void free(void *pointer) noexcept
{
    given(pointer);
    __libc_free(pointer);
}

void *memalign(size_t alignment, size_t size) noexcept
{
    return taken(__libc_memalign(alignment, size));
}

void *aligned_alloc(size_t alignment, size_t size) noexcept
{
    return taken(__libc_memalign(alignment, size));
}

int posix_memalign(void **out, size_t alignment, size_t size) noexcept
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *pointer = taken(__libc_memalign(alignment, size));
    if (!pointer)
        return ENOMEM;
    *out = pointer;
    return 0;
}

} // extern "C"

bool AllocationMeter::watching()
{
    return true;
}

#endif
