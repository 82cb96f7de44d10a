/*
 * Reads a workbook's styles part with expat, lets cells get new cell formats derived from existing
 * ones, and writes the part back. The constructor parses the text once and, through StylesScanner,
 * records byte positions: the numFmts, fills and cellXfs lists, each fill's and xf's span, and the
 * custom format codes. It sets an error instead when the part is not UTF-8, has a DOCTYPE, is
 * malformed, or lacks cellXfs or fills. custom_format and derived only append new numFmt, fill and
 * xf text to lists and reuse earlier results. xml() then splices those lists into the original
 * bytes and updates each list's count.
 */
#include "annotate/style_sheet.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "annotate/cell_xml.h"

namespace annotate {
namespace {

// The part used when the workbook has none: one font, two fills, one border and a single cell
// format at index 0, enough for derived to copy from.
constexpr char kMinimalStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// The first custom number format's id: those below are built in.
constexpr int kFirstCustomFormat = 164;

// The name after the last colon, so "x:fills" gives "fills" whatever prefix the part uses.
std::string_view local(std::string_view qualified) {
    const std::size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Expat passes attributes as a null-ended array of name, value pairs; names are matched as
// written, prefix included.
const char* find_attribute(const char** attributes, std::string_view name) {
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        if (std::string_view(a[0]) == name) return a[1];
    }
    return nullptr;
}

// Only a string that is wholly a number counts: "12" gives 12, while "12x", "" or a value past
// int's range gives the fallback.
int number_of(const char* s, int fallback) {
    if (s == nullptr) return fallback;
    int n = 0;
    const std::string_view v(s);
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return ec == std::errc() && end == v.data() + v.size() ? n : fallback;
}

// Built-in formats that show a date: m/d/yy and its kin, and the East Asian
// date formats; the time-only ones (18-21, 45-47) are not dates.
bool built_in_date(int id) {
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// A format code shows a date when it has a day, month or year part outside
// quoted text, escapes and bracketed colours or conditions.
bool code_shows_date(std::string_view code) {
    // Example: "yyyy-mm-dd" is a date at its first 'y'; "[Red]0.00" is not, as its 'd' lies inside
    // brackets; "\"days\" 0" is not, as its 'd' is quoted.
    bool quoted = false;
    int bracket = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The character after an escape, a padding mark or a repeat mark is skipped, so "\d"
            // shows a literal d and does not make the code a date.
            ++i;
        } else if (c == '[') {
            ++bracket;
        } else if (c == ']') {
            // A stray ']' cannot drive the depth below zero and hide the rest of the code.
            bracket = std::max(0, bracket - 1);
        } else if (bracket == 0 && (c == 'y' || c == 'Y' || c == 'd' || c == 'D')) {
            return true;
        }
    }
    return false;
}

// Only &, < and " are escaped, enough for a double-quoted attribute value; the result goes into
// formatCode.
std::string xml_attribute_text(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// `tag` (a start tag) with `name` set to `value`, added before its end when
// it has none.
std::string set_attribute(std::string_view tag, std::string_view name, const std::string& value) {
    if (find_tag_attribute(tag, name)) return with_attribute(tag, name, value);
    // Example: setting fillId 2 on "<xf numFmtId=\"0\"/>" puts the new attribute before "/>",
    // giving "<xf numFmtId=\"0\" fillId=\"2\"/>".
    std::size_t at = tag.size() - 1;  // its '>'
    if (at > 0 && tag[at - 1] == '/') --at;
    return std::string(tag.substr(0, at)) + " " + std::string(name) + "=\"" + value + "\"" +
           std::string(tag.substr(at));
}

}  // namespace

// Expat callbacks land here; it fills the StyleSheet's private fields directly from the parser's
// byte positions, so every stored offset indexes the xml_ being parsed.
class StylesScanner {
  public:
    StylesScanner(StyleSheet& sheet, XML_Parser parser) : s_(sheet), parser_(parser) {}

    void start(std::string_view name, const char** attributes) {
        // depth_ is 1 on the root, 2 on its children and 3 on theirs; end decrements only after
        // handling, so it sees the same depth as the matching start.
        ++depth_;
        const std::string_view l = local(name);
        if (depth_ == 1) {
            // The prefix is the qualified name less its local part, e.g. "x:" for "x:styleSheet",
            // and is put on every element added later.
            s_.prefix_ = std::string(name.substr(0, name.size() - l.size()));
            // A numFmts list the part lacks is inserted at this position, right after the root's
            // start tag.
            s_.root_tag_end_ = offset() + size();
            return;
        }
        if (depth_ == 2) {
            current_ = l == "numFmts"   ? &s_.formats_
                       : l == "fills"   ? &s_.fills_
                       : l == "cellXfs" ? &s_.xfs_
                                        : nullptr;
            // Only the first list of each kind is tracked; a repeated one sets current_ to null,
            // so its children are ignored.
            if (current_ != nullptr && !current_->found) {
                current_->found = true;
                current_->tag_begin = offset();
                current_->tag_size = size();
            } else {
                current_ = nullptr;
            }
            return;
        }
        if (depth_ != 3 || current_ == nullptr) return;
        // Every child element is counted, not only the named ones; this count is the index the
        // next appended fill takes and the base of the count written back.
        ++current_->children;
        if (current_ == &s_.formats_ && l == "numFmt") {
            const int id = number_of(find_attribute(attributes, "numFmtId"), -1);
            const char* code = find_attribute(attributes, "formatCode");
            if (id >= 0 && code != nullptr) s_.format_codes_[id] = code;
        } else if (current_ == &s_.fills_ && l == "fill") {
            // The span starts as just the start tag; a fill written with an end tag is widened
            // when that tag is seen.
            s_.fill_spans_.push_back({offset(), offset() + size()});
        } else if (current_ == &s_.xfs_ && l == "xf") {
            StyleSheet::Xf xf;
            xf.begin = offset();
            xf.tag_size = size();
            // An xf with no numFmtId, or an unreadable one, reads as format 0.
            xf.number_format = number_of(find_attribute(attributes, "numFmtId"), 0);
            s_.xf_list_.push_back(xf);
        }
    }

    void end(std::string_view name) {
        const std::string_view l = local(name);
        if (depth_ == 3 && current_ == &s_.fills_ && l == "fill" && !s_.fill_spans_.empty()) {
            auto& span = s_.fill_spans_.back();
            // Expat reports a byte count of 0 for the end of an element written with "/>", so a
            // self-closing fill keeps its start-tag span.
            if (size() != 0) span.second = offset() + size();
        } else if (depth_ == 3 && current_ == &s_.xfs_ && l == "xf" && !s_.xf_list_.empty()) {
            StyleSheet::Xf& xf = s_.xf_list_.back();
            xf.end = size() == 0 ? xf.begin + xf.tag_size : offset() + size();
        } else if (depth_ == 2 && current_ != nullptr) {
            // close is where the end tag begins, which is where xml() inserts new children.
            current_->close = offset();
            current_->self_closing = size() == 0;
            current_ = nullptr;
        }
        --depth_;
    }

    // The first reason is kept. Stopping the parser makes XML_Parse return an error, which the
    // constructor leaves alone because error_ is already set.
    void fail(std::string why) {
        if (s_.error_.empty()) s_.error_ = std::move(why);
        XML_StopParser(parser_, XML_FALSE);
    }

  private:
    std::size_t offset() const {
        return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_));
    }
    std::size_t size() const { return static_cast<std::size_t>(XML_GetCurrentByteCount(parser_)); }

    StyleSheet& s_;
    XML_Parser parser_;
    int depth_ = 0;
    StyleSheet::Element* current_ = nullptr;
};

namespace {

StylesScanner& scanner_of(void* data) {
    return *static_cast<StylesScanner*>(data);
}
void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    scanner_of(data).start(name, attributes);
}
void on_end(void* data, const XML_Char* name) {
    scanner_of(data).end(name);
}
// Any DOCTYPE refuses the whole part.
void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    scanner_of(data).fail("工作簿的样式含文档类型声明（DOCTYPE）");
}
// Only the two spellings shown pass; a declaration with no encoding is accepted.
void on_declaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
    if (encoding != nullptr && std::string_view(encoding) != "UTF-8" &&
        std::string_view(encoding) != "utf-8")
        scanner_of(data).fail("工作簿的样式不是 UTF-8 编码");
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

StyleSheet::StyleSheet(std::string xml) : xml_(std::move(xml)) {
    // made_ marks that the text came from kMinimalStyles rather than the workbook.
    if (xml_.empty()) {
        xml_ = kMinimalStyles;
        made_ = true;
    }
    // A UTF-16 byte order mark, or a zero byte in the first four bytes, is refused before expat
    // reads the text.
    if (xml_.starts_with("\xFF\xFE") || xml_.starts_with("\xFE\xFF") ||
        xml_.substr(0, 4).find('\0') != std::string::npos) {
        error_ = "工作簿的样式不是 UTF-8 编码";
        return;
    }
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (!parser) {
        error_ = "内存不足";
        return;
    }
    XML_Parser p = parser.get();
    // scanner lives on this stack frame and is reached only through the parser's user data during
    // XML_Parse below.
    StylesScanner scanner(*this, p);
    XML_SetUserData(p, &scanner);
    XML_SetElementHandler(p, on_start, on_end);
    XML_SetStartDoctypeDeclHandler(p, on_doctype);
    XML_SetXmlDeclHandler(p, on_declaration);
    if (XML_Parse(p, xml_.data(), static_cast<int>(xml_.size()), XML_TRUE) == XML_STATUS_ERROR &&
        error_.empty())
        error_ = "工作簿的样式已损坏：第 " + std::to_string(XML_GetCurrentLineNumber(p)) +
                 " 行 XML 格式有误";
    // derived copies an xf and appends fills, so the part is refused without an open cellXfs
    // holding an xf or without an open fills list.
    if (error_.empty() && (!xfs_.found || xfs_.self_closing || xf_list_.empty() || !fills_.found ||
                           fills_.self_closing))
        error_ = "工作簿的样式里没有单元格格式";
}

int StyleSheet::number_format(int xf) const {
    if (xf < 0 || static_cast<std::size_t>(xf) >= xf_list_.size()) return 0;
    return xf_list_[static_cast<std::size_t>(xf)].number_format;
}

// When the part defines a code for that id, that code decides rather than the built-in table; an
// id out of range is never a date.
bool StyleSheet::shows_date(int xf) const {
    if (xf < 0 || static_cast<std::size_t>(xf) >= xf_list_.size()) return false;
    const int id = number_format(xf);
    const auto custom = format_codes_.find(id);
    return custom != format_codes_.end() ? code_shows_date(custom->second) : built_in_date(id);
}

// Example: with codes at 164 and 170, an unseen code gets 171; a code already present returns its
// own id, so repeating a call adds nothing.
int StyleSheet::custom_format(std::string_view code) {
    int next = kFirstCustomFormat;
    for (const auto& [id, own] : format_codes_) {
        if (own == code) return id;
        next = std::max(next, id + 1);
    }
    format_codes_[next] = std::string(code);
    added_formats_.push_back("<" + prefix_ + "numFmt numFmtId=\"" + std::to_string(next) +
                             "\" formatCode=\"" + xml_attribute_text(code) + "\"/>");
    return next;
}

int StyleSheet::derived(int xf, int number_format, std::uint32_t rgb) {
    // An unknown xf falls back to 0, the first format.
    if (xf < 0 || static_cast<std::size_t>(xf) >= xf_list_.size()) xf = 0;
    // With nothing to change, the base index itself is returned and no xf is added.
    if (number_format < 0 && rgb == kKeepFill) return xf;
    const auto key = std::make_tuple(xf, number_format, rgb);
    // Results are remembered per (xf, format, colour), so each combination adds at most one xf.
    if (const auto it = derived_.find(key); it != derived_.end()) return it->second;

    const Xf& base = xf_list_[static_cast<std::size_t>(xf)];
    std::string tag = xml_.substr(base.begin, base.tag_size);
    if (number_format >= 0) {
        tag = set_attribute(tag, "numFmtId", std::to_string(number_format));
        tag = set_attribute(tag, "applyNumberFormat", "1");
    }
    if (rgb != kKeepFill) {
        auto fill = fill_ids_.find(rgb);
        if (fill == fill_ids_.end()) {
            char color[16];
            // Only the low 24 bits are used, with FF put in front: 0x1A2B3C gives "FF1A2B3C".
            std::snprintf(color, sizeof color, "FF%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
            const std::string& p = prefix_;
            std::string element = "<" + p + "fill><" + p + "patternFill patternType=\"solid\"><" +
                                  p + "fgColor rgb=\"" + color + "\"/><" + p +
                                  "bgColor indexed=\"64\"/></" + p + "patternFill></" + p + "fill>";
            // A fill an earlier write-back added is used again.
            int id = -1;
            // Matching is on exact text, so only a fill written byte for byte as this code writes
            // it is reused.
            for (std::size_t i = 0; i < fill_spans_.size() && id < 0; ++i) {
                const auto& [begin, end] = fill_spans_[i];
                if (xml_.compare(begin, end - begin, element) == 0) id = static_cast<int>(i);
            }
            if (id < 0) {
                added_fills_.push_back(std::move(element));
                // New fills follow the list's existing children: with 2 fills already, the first
                // added gets id 2 and the next gets 3.
                id = fills_.children + static_cast<int>(added_fills_.size()) - 1;
            }
            fill = fill_ids_.emplace(rgb, id).first;
        }
        tag = set_attribute(tag, "fillId", std::to_string(fill->second));
        tag = set_attribute(tag, "applyFill", "1");
    }
    // The xf's children (alignment, protection) come along as they are; a
    // format an earlier write-back added is used again.
    std::string element =
        tag + xml_.substr(base.begin + base.tag_size, base.end - base.begin - base.tag_size);
    int id = -1;
    for (std::size_t i = 0; i < xf_list_.size() && id < 0; ++i) {
        const Xf& x = xf_list_[i];
        if (xml_.compare(x.begin, x.end - x.begin, element) == 0) id = static_cast<int>(i);
    }
    if (id < 0) {
        added_xfs_.push_back(std::move(element));
        // Likewise, with 5 xfs already the first added xf gets 5; that index is what a cell's s
        // attribute names.
        id = static_cast<int>(xf_list_.size() + added_xfs_.size()) - 1;
    }
    derived_.emplace(key, id);
    return id;
}

std::string StyleSheet::xml() const {
    // With no additions, the part's bytes are returned as they are.
    if (!changed()) return xml_;
    struct Edit {
        std::size_t at, size;
        std::string with;
    };
    std::vector<Edit> edits;
    const auto join = [](const std::vector<std::string>& parts) {
        std::string all;
        for (const std::string& p : parts)
            all += p;
        return all;
    };
    // A list's new children go before its end tag, and its count follows.
    const auto extend = [&](const Element& e, const std::vector<std::string>& added) {
        if (added.empty()) return;
        // count is set from the children seen plus those added, whatever count the tag already
        // had.
        const std::string tag =
            set_attribute(xml_.substr(e.tag_begin, e.tag_size), "count",
                          std::to_string(e.children + static_cast<int>(added.size())));
        edits.push_back({e.tag_begin, e.tag_size, tag});
        edits.push_back({e.close, 0, join(added)});
    };
    if (formats_.found && !formats_.self_closing) {
        extend(formats_, added_formats_);
    } else if (!added_formats_.empty()) {
        // The number formats come first in the part.
        const std::string list = "<" + prefix_ + "numFmts count=\"" +
                                 std::to_string(added_formats_.size()) + "\">" +
                                 join(added_formats_) + "</" + prefix_ + "numFmts>";
        // A self-closing "<numFmts/>" has no children, so it is replaced by the whole new list.
        if (formats_.found) {
            edits.push_back({formats_.tag_begin, formats_.tag_size, list});
        } else {
            edits.push_back({root_tag_end_, 0, list});
        }
    }
    extend(fills_, added_fills_);
    extend(xfs_, added_xfs_);
    // The sort is stable, so edits at one position keep the order they were pushed. For example, a
    // new numFmts list at root_tag_end_ stays before a fills start tag that begins at that same
    // byte.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.at < b.at; });
    std::string out;
    std::size_t copied = 0;
    // Each edit copies the original up to its position, writes its text, then skips the bytes it
    // replaces.
    for (const Edit& e : edits) {
        out.append(xml_, copied, e.at - copied);
        out.append(e.with);
        copied = e.at + e.size;
    }
    out.append(xml_, copied);
    return out;
}

}  // namespace annotate
