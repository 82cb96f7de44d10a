// A response body as it arrives, held so that memory stays close to the body's
// own size all the way up to the cap: what is held is never copied to grow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace http {

class BodyBuffer {
  public:
    // Past this a body of unknown length moves to one reserved region of
    // `cap` bytes; pages of it are taken only as they are written.
    static constexpr std::size_t kSmallBodyLimit = 1u << 20;

    explicit BodyBuffer(std::size_t cap, std::size_t small_limit = kSmallBodyLimit);
    ~BodyBuffer();
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;

    // The length the response announced, before its first byte: reserves
    // exactly that much. False when it is above the cap.
    bool expect(std::size_t announced);
    // False, keeping nothing of `data`, when the body would pass the cap.
    bool append(std::string_view data);
    std::size_t size() const { return size_; }

    // Hands the body over and leaves the buffer empty. The copy out of the
    // region gives its pages back as it goes, so the two never coexist whole.
    std::string take();
    std::string copy() const;
    void clear();

  private:
    bool move_to_region();
    void release_region();

    std::size_t cap_;
    std::size_t small_limit_;
    std::string small_;
    char* region_ = nullptr;
    std::size_t region_bytes_ = 0;
    std::size_t released_ = 0;  // bytes at the region's start already given back
    std::size_t size_ = 0;
};

}  // namespace http
