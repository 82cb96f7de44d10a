#include "annotate/sheet_print.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <tuple>

#include "annotate/cell_xml.h"
#include "annotate/sheet_scan.h"

namespace annotate {
namespace {

// A sheet printed smaller than this, relative to its own size, is hard to
// read; a register that printed smaller still is kept at least at its own.
constexpr double kLegibleScale = 0.75;
// Excel's column width unit: the widest digit of the default font, 7 pixels
// at 96 to the inch, and 5 pixels of margin a column.
constexpr double kPixelsPerCharacter = 7;
constexpr double kColumnMarginPixels = 5;
constexpr double kPixelsPerInch = 96;
constexpr double kPointsPerInch = 72;
constexpr double kDefaultBaseWidth = 8;   // characters
constexpr double kDefaultRowHeight = 15;  // points
constexpr int kMostPagesWide = 16;

// The worksheet's elements that come after <pageSetup>, in their order.
constexpr std::string_view kAfterPageSetup[] = {
    "headerFooter",  "rowBreaks", "colBreaks",  "customProperties", "cellWatches",
    "ignoredErrors", "smartTags", "drawing",    "legacyDrawing",    "legacyDrawingHF",
    "drawingHF",     "picture",   "oleObjects", "controls",         "webPublishItems",
    "tableParts",    "extLst"};

class NamesScan : public stdcheck::XmlHandler {
  public:
    void start(std::string_view name, const char** attributes) override {
        if (name != "definedName") return;
        const char* title = stdcheck::attribute(attributes, "name");
        const char* sheet = stdcheck::attribute(attributes, "localSheetId");
        int index = -1;
        if (sheet != nullptr) {
            const std::string_view v(sheet);
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), index);
            if (ec != std::errc() || end != v.data() + v.size()) index = -1;
        }
        open_ = true;
        // <definedName .../> holds nothing: its text begins and ends with its tag.
        const auto at = static_cast<std::size_t>(offset() + event_size());
        names.push_back({title != nullptr ? title : "", index, at, at});
    }
    void end(std::string_view name) override {
        if (name != "definedName" || !open_) return;
        open_ = false;
        if (event_size() > 0) names.back().end = static_cast<std::size_t>(offset());
    }

    struct Found {
        std::string name;
        int sheet;
        std::size_t begin, end;
    };
    std::vector<Found> names;

  private:
    bool open_ = false;
};

double number_attribute(std::string_view tag, std::string_view name, double fallback) {
    const std::optional<TagAttribute> a = find_tag_attribute(tag, name);
    if (!a) return fallback;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(a->value.data(), a->value.data() + a->value.size(), value);
    return ec == std::errc() && end == a->value.data() + a->value.size() ? value : fallback;
}

bool flag_attribute(std::string_view tag, std::string_view name) {
    const std::optional<TagAttribute> a = find_tag_attribute(tag, name);
    return a && (a->value == "1" || a->value == "true");
}

std::string_view tag_of(std::string_view xml, const SheetTag& tag) {
    return tag.found ? xml.substr(tag.begin, tag.size) : std::string_view();
}

// A range's parts: "$A$2:$D$9" -> its first and last cell.
struct RangeEnds {
    int first_column = 0;
    int first_row = 0;
    int last_column = 0;
    std::size_t last_letters = 0;  // where the last column's letters begin in the range
    std::size_t last_letters_end = 0;
};

// One cell reference's column and row at `at`: "$D$9", "D", "$9".
void read_reference(std::string_view range, std::size_t at, int& column, int& row,
                    std::size_t& letters, std::size_t& letters_end) {
    std::size_t i = at;
    if (i < range.size() && range[i] == '$') ++i;
    letters = i;
    while (i < range.size() && std::isalpha(static_cast<unsigned char>(range[i])))
        ++i;
    letters_end = i;
    column = letters_end > letters ? column_of(range.substr(letters, i - letters)).value_or(0) : 0;
    if (i < range.size() && range[i] == '$') ++i;
    row = 0;
    std::from_chars(range.data() + i, range.data() + range.size(), row);
}

RangeEnds range_ends(std::string_view range) {
    RangeEnds ends;
    std::size_t letters = 0, letters_end = 0;
    read_reference(range, 0, ends.first_column, ends.first_row, letters, letters_end);
    const std::size_t colon = range.find(':');
    int row = 0;
    read_reference(range, colon == std::string_view::npos ? 0 : colon + 1, ends.last_column, row,
                   ends.last_letters, ends.last_letters_end);
    return ends;
}

// Each range of a formula ("'a,b'!$A$1:$B$2,'c'!$A:$C"): where its reference
// begins and ends, past the sheet's name.
std::vector<std::pair<std::size_t, std::size_t>> ranges_of(std::string_view formula) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= formula.size(); ++i) {
        const char c = i < formula.size() ? formula[i] : ',';
        if (c == '\'') {
            quoted = !quoted;  // '' inside a quoted name toggles twice
        } else if (!quoted && c == '!') {
            start = i + 1;
        } else if (!quoted && c == ',') {
            ranges.emplace_back(start, i);
            start = i + 1;
        }
    }
    return ranges;
}

// The columns a formula's ranges span together: first and last; 0s for none.
std::pair<int, int> columns_of(std::string_view formula) {
    int first = 0, last = 0;
    for (const auto& [begin, end] : ranges_of(formula)) {
        const RangeEnds ends = range_ends(formula.substr(begin, end - begin));
        if (ends.first_column == 0 || ends.last_column == 0) continue;
        first = first == 0 ? ends.first_column : std::min(first, ends.first_column);
        last = std::max(last, ends.last_column);
    }
    return {first, last};
}

struct Paper {
    double width;  // inches, upright
    double height;
};

Paper paper_of(int size) {
    switch (size) {
        case 1:
            return {8.5, 11};
        case 5:
            return {8.5, 14};
        case 8:
            return {11.69, 16.54};
        case 11:
            return {5.83, 8.27};
        case 12:
            return {10.12, 14.33};
        case 13:
            return {7.17, 10.12};
        default:
            // A4, which a register here is printed on when it names none.
            return {8.27, 11.69};
    }
}

// The sheet as it prints: its columns' and rows' sizes, and the page's.
class PrintedSheet {
  public:
    PrintedSheet(std::string_view xml, const SheetScan& scan, const ColumnWidths& ours)
        : xml_(xml), scan_(scan), ours_(ours) {
        const std::string_view format = tag_of(xml, scan.sheet_format);
        default_width_ = number_attribute(format, "defaultColWidth", 0);
        if (default_width_ <= 0)
            default_width_ = number_attribute(format, "baseColWidth", kDefaultBaseWidth) +
                             kColumnMarginPixels / kPixelsPerCharacter;
        default_height_ = number_attribute(format, "defaultRowHeight", kDefaultRowHeight);
        const std::string_view margins = tag_of(xml, scan.page_margins);
        across_margins_ =
            number_attribute(margins, "left", 0.7) + number_attribute(margins, "right", 0.7);
        down_margins_ =
            number_attribute(margins, "top", 0.75) + number_attribute(margins, "bottom", 0.75);
        paper_ = paper_of(
            static_cast<int>(number_attribute(tag_of(xml, scan.page_setup), "paperSize", 9)));
    }

    // Columns first to last, in inches at full size.
    double width(int first, int last) const {
        double pixels = 0;
        for (int c = std::max(first, 1); c <= last; ++c) {
            const auto ours = ours_.find(c);
            const double chars = ours != ours_.end() ? ours->second : column_width(c);
            if (chars > 0) pixels += std::floor(chars * kPixelsPerCharacter + kColumnMarginPixels);
        }
        return pixels / kPixelsPerInch;
    }
    // The used rows, in inches at full size.
    double height() const {
        double points = 0;
        int row = 1;
        for (const RowElement& r : scan_.rows) {
            points += (r.number - row) * default_height_;
            const std::string_view tag = xml_.substr(r.tag_begin, r.tag_size);
            if (!flag_attribute(tag, "hidden"))
                points += number_attribute(tag, "ht", default_height_);
            row = r.number + 1;
        }
        return points / kPointsPerInch;
    }
    // The printable width and height of a page.
    double page_width(bool landscape) const {
        return (landscape ? paper_.height : paper_.width) - across_margins_;
    }
    double page_height(bool landscape) const {
        return (landscape ? paper_.width : paper_.height) - down_margins_;
    }

  private:
    double column_width(int column) const {
        for (const ColElement& c : scan_.cols) {
            if (column < c.min || column > c.max) continue;
            const std::string_view tag = xml_.substr(c.begin, c.tag_size);
            if (flag_attribute(tag, "hidden")) return 0;
            return number_attribute(tag, "width", default_width_);
        }
        return default_width_;
    }

    std::string_view xml_;
    const SheetScan& scan_;
    const ColumnWidths& ours_;
    double default_width_ = 0;
    double default_height_ = 0;
    double across_margins_ = 0;
    double down_margins_ = 0;
    Paper paper_{};
};

// A page set-up: the way it lies, and its fit to pages (0: not bounded).
struct Setup {
    bool landscape = false;
    int wide = 0;
    int high = 0;
};

// The scale a fitted sheet prints at under `setup`.
double fitted_scale(const PrintedSheet& sheet, double width, double height, const Setup& setup) {
    double scale = 1;
    if (setup.wide > 0 && width > 0)
        scale = std::min(scale, setup.wide * sheet.page_width(setup.landscape) / width);
    if (setup.high > 0 && height > 0)
        scale = std::min(scale, setup.high * sheet.page_height(setup.landscape) / height);
    return scale;
}

// The set-up a fitted register takes with the result columns: the register's
// own while it keeps the sheet as large as it was (or legible); else
// landscape, then more pages wide, whichever needs fewer.
Setup fitted_setup(const PrintedSheet& sheet, double before, double after, double height,
                   const Setup& own) {
    const double target = std::min(fitted_scale(sheet, before, height, own), kLegibleScale);
    if (own.wide == 0 || fitted_scale(sheet, after, height, own) >= target) return own;
    std::vector<Setup> tried{own};
    if (!own.landscape) tried.push_back({true, own.wide, own.high});
    for (const Setup& s : tried) {
        if (fitted_scale(sheet, after, height, s) >= target) return s;
    }
    // More pages wide: as many as it takes in either way of lying.
    Setup best = own;
    double best_scale = 0;
    for (Setup s : tried) {
        const int wide =
            static_cast<int>(std::ceil(after * target / sheet.page_width(s.landscape) - 1e-9));
        s.wide = std::clamp(wide, own.wide, kMostPagesWide);
        const double scale = fitted_scale(sheet, after, height, s);
        const bool reaches = scale >= target - 1e-9;
        const bool best_reaches = best_scale >= target - 1e-9;
        if (best_scale == 0 || (reaches && !best_reaches) ||
            (reaches == best_reaches && (reaches ? s.wide < best.wide : scale > best_scale))) {
            best = s;
            best_scale = scale;
        }
    }
    return best;
}

// Pages a sheet `width` wide takes across at `scale`.
int pages_across(const PrintedSheet& sheet, double width, double scale, bool landscape) {
    return std::max(
        1, static_cast<int>(std::ceil(width * scale / sheet.page_width(landscape) - 1e-9)));
}

}  // namespace

DefinedNames::DefinedNames(stdcheck::XmlArchive& archive, const std::string& part) {
    NamesScan scan;
    if (!archive.read(part, xml_) || !archive.parse(part, scan)) {
        error_ = "工作簿的 " + part + " 已损坏";
        return;
    }
    for (NamesScan::Found& f : scan.names)
        names_.push_back({std::move(f.name), f.sheet, f.begin, f.end});
}

std::string_view DefinedNames::formula(std::string_view name, int sheet) const {
    for (const Name& n : names_) {
        if (n.name == name && n.sheet == sheet)
            return std::string_view(xml_).substr(n.begin, n.end - n.begin);
    }
    return {};
}

void DefinedNames::set(std::string_view name, int sheet, std::string formula) {
    for (const Name& n : names_) {
        if (n.name == name && n.sheet == sheet && n.end > n.begin) {
            edits_.push_back({n.begin, n.end - n.begin, std::move(formula)});
            return;
        }
    }
}

std::string DefinedNames::xml() const {
    std::string out;
    if (!apply_edits(xml_, edits_, out)) return xml_;
    return out;
}

std::string widened_formula(std::string_view formula, int from, int to) {
    std::string out;
    std::size_t copied = 0;
    for (const auto& [begin, end] : ranges_of(formula)) {
        const RangeEnds ends = range_ends(formula.substr(begin, end - begin));
        if (ends.last_column < from || ends.last_column >= to || ends.last_column == 0) continue;
        out += formula.substr(copied, begin + ends.last_letters - copied);
        out += column_letters(to);
        copied = begin + ends.last_letters_end;
    }
    if (copied == 0) return {};
    return out + std::string(formula.substr(copied));
}

bool filters_titles(std::string_view xml, const SheetScan& scan, int titles_row) {
    if (!scan.auto_filter.found || titles_row <= 0) return false;
    const std::optional<TagAttribute> ref =
        find_tag_attribute(tag_of(xml, scan.auto_filter), "ref");
    return ref && range_ends(ref->value).first_row == titles_row;
}

SheetFrame frame_sheet(std::string_view xml, const SheetScan& scan, const SheetFraming& framing) {
    SheetFrame frame;
    // The filter headed by the titles reaches over the result columns.
    if (filters_titles(xml, scan, framing.titles_row)) {
        const std::string_view tag = tag_of(xml, scan.auto_filter);
        const std::optional<TagAttribute> ref = find_tag_attribute(tag, "ref");
        {
            if (const std::string wider = widened_formula(ref->value, 1, framing.last_column);
                !wider.empty()) {
                frame.edits.push_back({scan.auto_filter.begin, scan.auto_filter.size,
                                       with_attribute(tag, "ref", wider)});
                frame.filter_name = widened_formula(framing.filter_name, 1, framing.last_column);
            }
        }
    }

    // What prints: the print area, reaching the result columns when it
    // reached the register's last column; else the used columns.
    int first = 1;
    int last_before = framing.last_own;
    int last_after = framing.last_column;
    if (!framing.print_area.empty()) {
        frame.print_area =
            widened_formula(framing.print_area, framing.last_own, framing.last_column);
        std::tie(first, last_before) = columns_of(framing.print_area);
        last_after = frame.print_area.empty() ? last_before : columns_of(frame.print_area).second;
    }
    if (last_after <= last_before) return frame;

    const PrintedSheet sheet(xml, scan, framing.widths);
    const double before = sheet.width(first, last_before);
    const double after = sheet.width(first, last_after);
    const std::string_view setup_tag = tag_of(xml, scan.page_setup);
    const std::optional<TagAttribute> orientation = find_tag_attribute(setup_tag, "orientation");
    Setup own{orientation && orientation->value == "landscape", 0, 0};
    Setup chosen = own;
    if (flag_attribute(tag_of(xml, scan.page_fit), "fitToPage")) {
        own.wide = static_cast<int>(number_attribute(setup_tag, "fitToWidth", 1));
        own.high = static_cast<int>(number_attribute(setup_tag, "fitToHeight", 1));
        chosen = fitted_setup(sheet, before, after, own.high > 0 ? sheet.height() : 0, own);
    } else if (!own.landscape) {
        // Unfitted, the sheet prints at its scale over as many pages as it
        // takes: lying down helps when the result columns add pages across.
        const double scale = number_attribute(setup_tag, "scale", 100) / 100;
        const int upright = pages_across(sheet, after, scale, false);
        if (upright > pages_across(sheet, before, scale, false) &&
            pages_across(sheet, after, scale, true) < upright)
            chosen.landscape = true;
    }
    if (chosen.landscape == own.landscape && chosen.wide == own.wide) return frame;

    std::string tag =
        setup_tag.empty() ? "<" + scan.prefix + "pageSetup/>" : std::string(setup_tag);
    if (chosen.landscape != own.landscape)
        tag = with_attribute(tag, "orientation", "landscape", true);
    if (chosen.wide != own.wide)
        tag = with_attribute(tag, "fitToWidth", std::to_string(chosen.wide), true);
    if (scan.page_setup.found) {
        frame.edits.push_back({scan.page_setup.begin, scan.page_setup.size, tag});
    } else {
        // A new <pageSetup> goes before the first element that follows it.
        std::size_t at = scan.root_close;
        for (const SheetChild& child : scan.children) {
            if (std::find(std::begin(kAfterPageSetup), std::end(kAfterPageSetup), child.name) !=
                std::end(kAfterPageSetup)) {
                at = child.begin;
                break;
            }
        }
        frame.edits.push_back({at, 0, tag});
    }
    return frame;
}

}  // namespace annotate
