// Any page, read as a detail page and as a result row's cells: no crash, each
// statement consistent with its kind and naming only numbers it holds.
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "lookup/detail_page.h"
#include "lookup/row_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const lookup::DetailPage detail = lookup::read_detail_page(page);
    for (const lookup::Replacement& r : detail.replacements) {
        FUZZ_CHECK(!r.statement.empty());
        if (r.kind == lookup::ReplacementKind::kOther) FUZZ_CHECK(r.numbers.empty());
        if (r.kind != lookup::ReplacementKind::kPartial) FUZZ_CHECK(r.since.empty());
        for (const std::string& number : r.numbers) {
            FUZZ_CHECK(!number.empty());
            FUZZ_CHECK(r.statement.find(number) != std::string::npos);
        }
    }
    const lookup::RowCells cells = lookup::read_row_cells(page);
    for (const std::string* field :
         {&cells.number, &cells.title, &cells.publisher, &cells.implement_date, &cells.site_status})
        FUZZ_CHECK(field->size() <= page.size());
    FUZZ_CHECK(page.find(cells.detail_link) != std::string::npos);
    return 0;
}
