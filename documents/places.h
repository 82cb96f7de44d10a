// How a passage's place reads to the user, in UTF-8.
#pragma once

#include <string>

namespace documents {

inline std::string paragraph_place(int paragraph) {
    return "第" + std::to_string(paragraph) + "段";
}
inline std::string row_place(int table, int row) {
    return "表" + std::to_string(table) + " 第" + std::to_string(row) + "行";
}
inline std::string page_place(int page) {
    return "第" + std::to_string(page) + "页";
}
inline std::string line_place(int line) {
    return "第" + std::to_string(line) + "行";
}
// A Word document's notes by the number they show: "脚注3", "尾注1".
inline std::string footnote_place(int note) {
    return "脚注" + std::to_string(note);
}
inline std::string endnote_place(int note) {
    return "尾注" + std::to_string(note);
}
// Its headers and footers: "页眉" when it has one, else "页眉2" for the second.
inline std::string header_place(int header, int headers) {
    return "页眉" + (headers > 1 ? std::to_string(header) : std::string());
}
inline std::string footer_place(int footer, int footers) {
    return "页脚" + (footers > 1 ? std::to_string(footer) : std::string());
}

}  // namespace documents
