#include "lists/list_read.h"

#include <charconv>

#include "text/one_line.h"

namespace stdcheck {
namespace {

void note(ListRead& read, const std::string& place, std::string_view what) {
    if (read.notes.size() < kMaxListNotes)
        read.notes.push_back(text::one_line(place + "：" + std::string(what)));
}

}  // namespace

std::vector<text::Text> ListRead::numbers() const {
    std::vector<text::Text> texts;
    texts.reserve(entries.size());
    for (const ListEntry& e : entries)
        texts.push_back(e.text);
    return texts;
}

void note_too_long(ListRead& read, const std::string& place) {
    ++read.too_long;
    note(read, place, "超过 " + std::to_string(kMaxListField >> 10) + " KiB，不会是标准编号，未读");
}

void note_mended(ListRead& read, const std::string& place) {
    ++read.mended;
    note(read, place, "不属于文件编码的字节已略去");
}

void fail_too_many(ListRead& read, std::size_t cap, std::string_view what) {
    read.error = FileError::kTooManyEntries;
    read.detail = "超过 " + grouped(cap) + " " + std::string(what);
    read.entries.clear();
    read.entries.shrink_to_fit();
}

std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, ",");
    return digits;
}

std::string line_place(std::size_t line) {
    std::string place;
    assign_line_place(line, place);
    return place;
}

void assign_line_place(std::size_t line, std::string& place) {
    // Written in one buffer and assigned once: a list of a million lines
    // makes a million places, each short enough to stay inside its string.
    constexpr std::string_view kHead = "第";
    constexpr std::string_view kTail = "行";
    char buffer[32];
    kHead.copy(buffer, kHead.size());
    char* end = std::to_chars(buffer + kHead.size(), buffer + sizeof buffer, line).ptr;
    kTail.copy(end, kTail.size());
    place.assign(buffer, static_cast<std::size_t>(end - buffer) + kTail.size());
}

}  // namespace stdcheck
