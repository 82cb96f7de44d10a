/*
 * Collects a response body in a string until it outgrows the small limit, or the larger capacity
 * that expect reserved. Past that, the body moves once into an anonymous mapping of the whole cap,
 * rounded up to pages. take unmaps the region's pages as they are copied out, with released_
 * counting the unmapped prefix. clear and the destructor unmap whatever is still mapped.
 */
#include "http/body_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace http {

namespace {

// The copy out of the region gives back this much at a time.
constexpr std::size_t kReleaseStep = 1u << 20;

std::size_t page_size() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t round_up_to_pages(std::size_t n) {
    const std::size_t page = page_size();
    // With 4096-byte pages, n = 5000 gives (5000 + 4095) / 4096 = 2 pages, or 8192 bytes.
    return (n + page - 1) / page * page;
}

}  // namespace

BodyBuffer::BodyBuffer(std::size_t cap, std::size_t small_limit)
    : cap_(cap), small_limit_(std::min(small_limit, cap)) {}

BodyBuffer::~BodyBuffer() {
    release_region();
}

bool BodyBuffer::expect(std::size_t announced) {
    if (announced > cap_) return false;
    // From empty, a string reserves exactly what it is asked for.
    if (size_ == 0 && region_ == nullptr && announced > small_.capacity()) {
        std::string exact;
        exact.reserve(announced);
        small_.swap(exact);
    }
    return true;
}

bool BodyBuffer::append(std::string_view data) {
    // Checked as cap_ - size_, so the sum cannot overflow; size_ never passes cap_.
    if (data.size() > cap_ - size_) return false;
    if (region_ == nullptr) {
        // A capacity reserved by expect counts too: with a 1 MiB limit and 3 MiB reserved, the
        // room is 3 MiB.
        const std::size_t room = std::max(small_limit_, small_.capacity());
        if (size_ + data.size() <= room) {
            small_.append(data);
            size_ += data.size();
            return true;
        }
        // The region holds the whole cap, so later appends write into it without growing it.
        if (!move_to_region()) return false;
    }
    std::memcpy(region_ + size_, data.data(), data.size());
    size_ += data.size();
    return true;
}

bool BodyBuffer::move_to_region() {
    const std::size_t bytes = round_up_to_pages(cap_);
    void* region = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED) return false;
    region_ = static_cast<char*>(region);
    region_bytes_ = bytes;
    released_ = 0;
    std::memcpy(region_, small_.data(), small_.size());
    // Swapping with an empty string frees the storage, which clear() would keep.
    std::string().swap(small_);
    return true;
}

void BodyBuffer::release_region() {
    // Only the part not yet given back is unmapped; released_ is a whole number of pages, so the
    // start stays page-aligned.
    if (region_ != nullptr) ::munmap(region_ + released_, region_bytes_ - released_);
    region_ = nullptr;
    region_bytes_ = 0;
    released_ = 0;
}

std::string BodyBuffer::take() {
    std::string out;
    if (region_ == nullptr) {
        out.swap(small_);
    } else {
        out.reserve(size_);
        for (std::size_t copied = 0; copied < size_;) {
            const std::size_t step = std::min(kReleaseStep, size_ - copied);
            out.append(region_ + copied, step);
            copied += step;
            // The whole pages now behind the copy go back at once.
            const std::size_t behind = copied / page_size() * page_size();
            if (behind > released_) {
                ::munmap(region_ + released_, behind - released_);
                released_ = behind;
            }
        }
        release_region();
    }
    size_ = 0;
    return out;
}

std::string BodyBuffer::copy() const {
    if (region_ == nullptr) return small_;
    return std::string(region_, size_);
}

void BodyBuffer::clear() {
    release_region();
    std::string().swap(small_);
    size_ = 0;
}

}  // namespace http
