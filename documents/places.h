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

}  // namespace documents
