#include "archive/compound_file.h"

#include <cstdint>
#include <vector>

#include "archive/xml_archive.h"

namespace stdcheck {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatSectors = 109;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::size_t kMiniSectorSize = 64;
constexpr unsigned char kStreamEntry = 2;

std::uint32_t u32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// The file's sectors and their allocation table, with every step checked.
class Sectors {
  public:
    explicit Sectors(std::string_view bytes) : bytes_(bytes) {}

    // Reads the header's sector size and the allocation table; false for no
    // compound file or a damaged table.
    bool open() {
        if (compound_file_kind(bytes_) == CompoundFile::kNone || bytes_.size() < kHeaderSize)
            return false;
        const std::uint16_t shift = u16(bytes_, 0x1E);
        if ((shift != 9 && shift != 12) || u16(bytes_, 0x20) != 6) return false;
        size_ = std::size_t{1} << shift;
        count_ = (bytes_.size() - kHeaderSize + size_ - 1) / size_;

        std::vector<std::uint32_t> fat_sectors;
        for (std::size_t i = 0; i < kHeaderFatSectors; ++i)
            fat_sectors.push_back(u32(bytes_, 0x4C + 4 * i));
        // More of the list in a chain of its own sectors, the last entry of each the next.
        std::uint32_t next = u32(bytes_, 0x44);
        for (std::size_t steps = 0; next != kEndOfChain && next != kFreeSector; ++steps) {
            const std::string_view s = sector(next);
            if (s.size() != size_ || steps >= count_) return false;
            for (std::size_t at = 0; at + 4 < size_; at += 4)
                fat_sectors.push_back(u32(s, at));
            next = u32(s, size_ - 4);
        }
        for (const std::uint32_t f : fat_sectors) {
            if (f == kFreeSector || f == kEndOfChain) continue;
            const std::string_view s = sector(f);
            if (s.size() != size_ || fat_.size() / (size_ / 4) >= count_) return false;
            for (std::size_t at = 0; at < size_; at += 4)
                fat_.push_back(u32(s, at));
        }
        return !fat_.empty();
    }

    std::size_t sector_size() const { return size_; }
    const std::vector<std::uint32_t>& fat() const { return fat_; }

    // Sector `n`; a short or empty view past the file's end.
    std::string_view sector(std::uint32_t n) const {
        const std::uint64_t at = (std::uint64_t{n} + 1) * size_;
        if (at >= bytes_.size()) return {};
        return bytes_.substr(static_cast<std::size_t>(at), size_);
    }

    // The chain from `first` through the allocation table, sector by sector,
    // into `out`, at most `most` bytes; false when it leaves the table or the
    // file, or runs longer than the file has sectors (a loop).
    bool gather(std::uint32_t first, std::size_t most, std::string& out) const {
        std::size_t steps = 0;
        for (std::uint32_t s = first; s != kEndOfChain && out.size() < most; s = fat_[s]) {
            if (s >= fat_.size() || ++steps > count_) return false;
            const std::string_view data = sector(s);
            if (data.empty()) return false;
            out.append(data.substr(0, most - out.size()));
        }
        return true;
    }

  private:
    std::string_view bytes_;
    std::size_t size_ = 512;
    std::size_t count_ = 0;  // sectors the file holds
    std::vector<std::uint32_t> fat_;
};

bool same_name(std::string_view entry, std::string_view name) {
    const std::size_t length = u16(entry, 0x40);
    if (length != 2 * (name.size() + 1)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        std::uint16_t c = u16(entry, 2 * i);
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint16_t>(c - 'a' + 'A');
        char n = name[i];
        if (n >= 'a' && n <= 'z') n = static_cast<char>(n - 'a' + 'A');
        if (c != static_cast<unsigned char>(n)) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> compound_file_stream(std::string_view bytes, std::string_view name) {
    Sectors sectors(bytes);
    if (!sectors.open()) return std::nullopt;
    std::string directory;
    if (!sectors.gather(u32(bytes, 0x30), bytes.size(), directory)) return std::nullopt;
    if (directory.size() < kDirectoryEntrySize) return std::nullopt;

    for (std::size_t at = 0; at + kDirectoryEntrySize <= directory.size();
         at += kDirectoryEntrySize) {
        const std::string_view entry = std::string_view(directory).substr(at, kDirectoryEntrySize);
        if (static_cast<unsigned char>(entry[0x42]) != kStreamEntry || !same_name(entry, name))
            continue;
        const std::uint32_t first = u32(entry, 0x74);
        const std::uint32_t size = u32(entry, 0x78);
        // No stream is larger than the file that holds it.
        if (size > bytes.size()) return std::nullopt;
        std::string stream;
        if (size >= u32(bytes, 0x38)) {
            if (!sectors.gather(first, size, stream) || stream.size() != size) return std::nullopt;
            return stream;
        }
        // A small stream lies in the mini stream, the root entry's, in
        // 64-byte pieces chained through the mini allocation table.
        const std::string_view root = std::string_view(directory).substr(0, kDirectoryEntrySize);
        std::string mini_stream;
        std::string mini_table;
        if (!sectors.gather(u32(root, 0x74), std::min<std::size_t>(u32(root, 0x78), bytes.size()),
                            mini_stream) ||
            !sectors.gather(u32(bytes, 0x3C), bytes.size(), mini_table))
            return std::nullopt;
        const std::size_t pieces = mini_table.size() / 4;
        std::size_t steps = 0;
        for (std::uint32_t m = first; m != kEndOfChain && stream.size() < size;
             m = u32(mini_table, 4 * std::size_t{m})) {
            if (m >= pieces || ++steps > pieces) return std::nullopt;
            const std::size_t offset = std::size_t{m} * kMiniSectorSize;
            if (offset >= mini_stream.size()) return std::nullopt;
            stream.append(std::string_view(mini_stream)
                              .substr(offset, std::min(kMiniSectorSize, size - stream.size())));
        }
        if (stream.size() != size) return std::nullopt;
        return stream;
    }
    return std::nullopt;
}

}  // namespace stdcheck
