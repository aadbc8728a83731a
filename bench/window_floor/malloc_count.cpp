// A counter of heap allocations for a whole process, loaded with LD_PRELOAD: every malloc,
// calloc, realloc, aligned allocation and C++ new (which ends in malloc) of every thread is
// counted, with its bytes. At the process's exit the count, the bytes and the program's name
// are added, as a line "COUNT BYTES NAME", to the file named by MALLOC_COUNT_FILE (nothing is
// written without it; each process of a chain such as taskset, time and the game adds its own).
// bench/window_frames.sh takes the difference of two runs of different lengths: what a
// frame allocates, start-up and exit left out.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

namespace {

std::atomic<unsigned long long> allocations{0};
std::atomic<unsigned long long> bytes{0};

void note(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(size, std::memory_order_relaxed);
}

}  // namespace

void* malloc(std::size_t size) noexcept {
    note(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    note(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) noexcept {
    note(size);
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    note(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    note(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    note(size);
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

__attribute__((destructor)) static void report() {
    const char* path = std::getenv("MALLOC_COUNT_FILE");
    if (path == nullptr) {
        return;
    }
    std::FILE* f = std::fopen(path, "a");
    if (f != nullptr) {
        std::fprintf(f, "%llu %llu %s\n", allocations.load(), bytes.load(), program_invocation_short_name);
        std::fclose(f);
    }
}

}  // extern "C"
