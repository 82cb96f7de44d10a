// Any bytes as a pasted text: every number recognized lies inside the input,
// in order, within the longest number, and reads back as itself; a text that
// parses as one number is recognized as that one number.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "numbers/recognize.h"
#include "numbers/standard_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::vector<numbers::StandardNumber> found = numbers::recognize(input);
    std::size_t previous_end = 0;
    for (const numbers::StandardNumber& n : found) {
        FUZZ_CHECK(previous_end <= n.begin && n.begin < n.end && n.end <= input.size());
        FUZZ_CHECK(n.end - n.begin <= numbers::kMaxNumberBytes);
        FUZZ_CHECK(!n.text.empty() && n.text.size() <= numbers::kMaxNumberBytes);
        FUZZ_CHECK(!n.code.empty() && !n.serial.empty());
        FUZZ_CHECK(n.year.empty() || n.year.size() == 2 || n.year.size() == 4);
        previous_end = n.end;

        const std::optional<numbers::StandardNumber> again = numbers::parse_standard_number(n.text);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->code == n.code && again->serial == n.serial && again->year == n.year);
        FUZZ_CHECK(again->text == n.text);
        FUZZ_CHECK(numbers::same_standard(*again, n));
    }

    if (const std::optional<numbers::StandardNumber> one = numbers::parse_standard_number(input)) {
        FUZZ_CHECK(found.size() == 1 && found[0].text == one->text);
    }
    return 0;
}
