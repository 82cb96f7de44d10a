// GBK Text to and from Qt's Unicode strings.
#pragma once

#include <QString>

#include "text/codepage.h"

namespace app {

inline QString to_qstring(const text::Text& gbk) {
    return QString::fromStdString(text::gbk_to_utf8(gbk));
}
inline text::Text from_qstring(const QString& s) {
    return text::utf8_to_gbk(s.toStdString());
}

// Text from outside as the window shows it: control characters as their
// visible pictures (ESC as U+241B, DEL as U+2421, C1 as U+FFFD), so a page
// cannot hide or garble anything. A multi-line box keeps its LF and tabs.
inline QString shown_text(const text::Text& gbk, bool multi_line = false) {
    QString s = to_qstring(gbk);
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 && !(multi_line && (u == u'\n' || u == u'\t'))) {
            c = QChar(static_cast<char16_t>(0x2400 + u));
        } else if (u == 0x7F) {
            c = QChar(static_cast<char16_t>(0x2421));
        } else if (u >= 0x80 && u <= 0x9F) {
            c = QChar(static_cast<char16_t>(0xFFFD));
        }
    }
    return s;
}

}  // namespace app
