#include "documents/passage_builder.h"

#include <algorithm>

#include "documents/limits.h"
#include "text/codepage.h"
#include "text/utf8.h"

namespace documents {
namespace {

// UTF-8 gathered for one passage: enough that its GBK form reaches
// kMaxPassage whatever its mix (ASCII keeps its length, CJK goes 3 to 2).
constexpr std::size_t kMaxPassageUtf8 = kMaxPassage * 3 / 2;

bool is_space(unsigned char c) {
    return c <= ' ' || c == 0x7F;
}

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// GBK is turned into UTF-8 this much at a time, so a huge run of text costs
// no more than one passage's worth.
constexpr std::size_t kConvertChunk = 16 << 10;

// `gbk` cut to at most `most` bytes without splitting a double-byte character.
void cut_gbk(text::Text& gbk, std::size_t most) {
    std::size_t end = 0;
    while (end < gbk.size()) {
        const std::size_t next = end + text::char_width(gbk[end]);
        if (next > most) break;
        end = next;
    }
    gbk.resize(end);
}

// A passage cut inside a character keeps only whole characters.
void drop_partial_character(std::string& utf8) {
    std::size_t lead = utf8.size();
    while (lead > 0 && is_continuation(static_cast<unsigned char>(utf8[lead - 1])))
        --lead;
    if (lead == 0) return;
    const auto c = static_cast<unsigned char>(utf8[lead - 1]);
    const std::size_t width = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (utf8.size() - (lead - 1) < width) utf8.resize(lead - 1);
}

}  // namespace

void PassageBuilder::add(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // A no-break space (U+00A0) has no GBK form and separates words.
        const bool no_break =
            c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xA0;
        if (is_space(c) || no_break) {
            if (no_break) ++i;
            if (!utf8_.empty()) space_pending_ = true;
            continue;
        }
        const std::size_t room = kMaxPassageUtf8 - utf8_.size();
        if (room < (space_pending_ ? 2 : 1)) {
            cut_ = true;
            return;
        }
        if (space_pending_) {
            utf8_ += ' ';
            if (origins_ != nullptr) utf8_origins_.push_back({});
            space_pending_ = false;
        }
        utf8_ += static_cast<char>(c);
        if (origins_ != nullptr) {
            DocxOrigin origin = origin_;
            if (literal_ && origin.at >= 0) origin.at += static_cast<std::int32_t>(i);
            utf8_origins_.push_back(origin);
        }
    }
}

void PassageBuilder::add_space() {
    if (!utf8_.empty()) space_pending_ = true;
}

void PassageBuilder::discard() {
    utf8_.clear();
    utf8_origins_.clear();
    space_pending_ = false;
    cut_ = false;
}

bool PassageBuilder::finish(std::string place) {
    if (full_ || utf8_.empty()) {
        discard();
        return false;
    }
    if (cut_) drop_partial_character(utf8_);
    const bool unreadable =
        !text::is_valid_utf8(utf8_) || utf8_.find(text::kUtf8Replacement) != std::string::npos;
    text::Text gbk = text::utf8_to_gbk(utf8_);
    if (gbk.size() > kMaxPassage) {
        cut_gbk(gbk, kMaxPassage);
        cut_ = true;
    }
    if (cut_) ++read_.cut;
    if (origins_ != nullptr) file_origins(gbk);
    discard();
    total_ += gbk.size();
    if (total_ > kMaxDocumentText) {
        full_ = true;
        fail(read_, "文字超过 " + std::to_string(kMaxDocumentText >> 20) + " MiB");
        return false;
    }
    read_.passages.push_back({std::move(gbk), std::move(place), unreadable});
    return true;
}

void PassageBuilder::file_origins(const text::Text& gbk) {
    // Each character becomes one character in GBK (or its stand-in), so the
    // two texts are walked a character at a time side by side.
    std::vector<DocxOrigin> origins(gbk.size());
    std::size_t u = 0;
    std::size_t g = 0;
    bool aligned = true;
    while (g < gbk.size()) {
        if (u >= utf8_.size()) {
            aligned = false;
            break;
        }
        const DocxOrigin origin = utf8_origins_[u];
        const std::size_t g_end = std::min(gbk.size(), g + text::char_width(gbk[g]));
        for (; g < g_end; ++g)
            origins[g] = origin;
        ++u;
        while (u < utf8_.size() && is_continuation(static_cast<unsigned char>(utf8_[u])))
            ++u;
    }
    if (!aligned) std::fill(origins.begin(), origins.end(), DocxOrigin{});
    origins_->push_back(std::move(origins));
}

void add_encoded(PassageBuilder& builder, std::string_view raw, bool gbk) {
    if (!gbk) {
        builder.add(raw);
        return;
    }
    std::size_t at = 0;
    while (at < raw.size() && !builder.saturated()) {
        // Chunks end on character boundaries: `raw` starts on one, and each
        // lead byte tells its character's width.
        std::size_t end = at;
        while (end < raw.size() && end - at < kConvertChunk)
            end += text::char_width(raw[end]);
        end = std::min(end, raw.size());
        builder.add(text::gbk_to_utf8(raw.substr(at, end - at)));
        at = end;
    }
}

Read& fail(Read& read, std::string clause) {
    read.passages.clear();
    read.passages.shrink_to_fit();
    read.cut = 0;
    read.error = std::move(clause);
    return read;
}

Read& require_text(Read& read) {
    if (read.ok() && read.passages.empty()) fail(read, "里面没有文字");
    return read;
}

}  // namespace documents
