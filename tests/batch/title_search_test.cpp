// Which query texts are titles, and the words and keyword a title searches.
#include <gtest/gtest.h>

#include <optional>

#include "batch/title_search.h"
#include "text/codepage.h"

namespace {

// One title_words case. typed is UTF-8 and converted to GBK before the call, and words holds the
// expected UTF-8 result or nullopt when the text must not count as a title.
struct WordsCase {
    const char* name;
    const char* typed;                 // UTF-8
    std::optional<const char*> words;  // nullopt: not a title
    friend void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }
};

class TitleWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(TitleWords, AreTheTextLessBlanksAndBracketsWhenItHoldsNoNumber) {
    const WordsCase& c = GetParam();
    const std::optional<text::Text> words = stdcheck::title_words(text::utf8_to_gbk(c.typed));
    // Presence is asserted first, so *words and *c.words are only read when both hold a value.
    ASSERT_EQ(words.has_value(), c.words.has_value());
    if (words) {
        EXPECT_EQ(text::gbk_to_utf8(*words), *c.words);
    }
}

// Tabs, CR/LF and the full-width blank are trimmed at the ends, while an inner blank stays. Any
// standard number makes the text no title, even alongside a title. Text of only blanks and 《》, or
// empty text, also yields nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleWords,
    ::testing::Values(
        WordsCase{"a_title", "建筑设计防火规范", "建筑设计防火规范"},
        WordsCase{"cited_with_blanks", "\t《建筑设计防火规范》　\r\n", "建筑设计防火规范"},
        WordsCase{"words_inside_kept", "标准化工作导则 第1部分", "标准化工作导则 第1部分"},
        WordsCase{"a_dated_number", "GB/T50001-2010", std::nullopt},
        WordsCase{"an_undated_number", "GB 50016", std::nullopt},
        WordsCase{"a_title_with_its_number", "《建筑设计防火规范》GB 50016-2014", std::nullopt},
        WordsCase{"two_numbers", "JGJ 3-2010、GB 50001-2001", std::nullopt},
        WordsCase{"blanks_and_brackets_only", " 《》　", std::nullopt},
        WordsCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
