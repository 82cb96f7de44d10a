// The window's form: every control on the two tab pages with its kind, tab,
// place within the tab control, size and initial text. The window is built
// from this table, so its places are written once.
#pragma once

#include <array>
#include <ostream>
#include <string_view>

namespace app {

enum class ControlKind { kLabel, kLineEdit, kMultiLineEdit, kButton, kList };

struct FormControl {
    std::string_view name;  // objectName and member name
    ControlKind kind;
    int tab;  // 0: 查询, 1: 批量查询
    int x, y, width, height;
    std::string_view text;  // UTF-8; "\r\n" as the form writes line breaks

    friend std::ostream& operator<<(std::ostream& os, const FormControl& c) { return os << c.name; }
};

inline constexpr int kQueryTab = 0;
inline constexpr int kBatchTab = 1;

inline constexpr std::array<FormControl, 20> kForm = {{
    {"标签1", ControlKind::kLabel, kQueryTab, 101, 58, 336, 40,
     "例子：GB/T50001-2010   【必须按这个格式】"},
    {"编辑框1", ControlKind::kLineEdit, kQueryTab, 101, 106, 224, 32, "GB/T50001-2010"},
    {"按钮1", ControlKind::kButton, kQueryTab, 341, 106, 80, 32, "查询"},
    {"编辑框2", ControlKind::kMultiLineEdit, kQueryTab, 100, 154, 328, 352, ""},
    {"标签2", ControlKind::kLabel, kBatchTab, 5, 16, 424, 32,
     "请先将待查的标准编号导入软件，再点击查询，速度建议为2，快了会出现未知\r\n"},
    {"标签3", ControlKind::kLabel, kBatchTab, 5, 39, 440, 24,
     "标准编号格式：GB/T50001-2010   每行一个标准，格式不标准可能导致查询错误\r\n\r\n\r\n"},
    {"按钮2", ControlKind::kButton, kBatchTab, 453, 50, 80, 24, "导入"},
    {"按钮3", ControlKind::kButton, kBatchTab, 544, 50, 80, 24, "查询"},
    {"按钮4", ControlKind::kButton, kBatchTab, 635, 49, 88, 24, "删除现行标准"},
    {"按钮5", ControlKind::kButton, kBatchTab, 733, 49, 88, 24, "删除有新标准"},
    {"标签4", ControlKind::kLabel, kBatchTab, 831, 49, 32, 24, "速度："},
    {"编辑框3", ControlKind::kLineEdit, kBatchTab, 869, 48, 32, 24, "2"},
    {"标签5", ControlKind::kLabel, kBatchTab, 5, 58, 160, 24, "【双击表格内容可直接复制】"},
    // The batch's own buttons take one row above the list, which gives up that
    // row's height: 停止, 暂停 (继续 while paused), 重查未知 and 导出.
    {"按钮6", ControlKind::kButton, kBatchTab, 5, 84, 80, 24, "停止"},
    {"按钮7", ControlKind::kButton, kBatchTab, 90, 84, 80, 24, "暂停"},
    {"按钮8", ControlKind::kButton, kBatchTab, 175, 84, 88, 24, "重查未知"},
    {"按钮9", ControlKind::kButton, kBatchTab, 268, 84, 80, 24, "导出"},
    // Beside them: every row asked of the site again, whatever the local store holds.
    {"按钮10", ControlKind::kButton, kBatchTab, 353, 84, 200, 24, "重新查询全部（不用本地记录）"},
    // Under 删除现行标准, with the other pass by status: rows the site left unknown.
    {"按钮11", ControlKind::kButton, kBatchTab, 635, 84, 88, 24, "删除未知"},
    {"超级列表框1", ControlKind::kList, kBatchTab, 5, 110, 904, 628, ""},
}};

// The form's entry for a control; every control of the window has one.
constexpr const FormControl& form_control(std::string_view name) {
    for (const FormControl& c : kForm) {
        if (c.name == name) return c;
    }
    throw "no such control";  // a compile-time error where evaluated at compile time
}

}  // namespace app
