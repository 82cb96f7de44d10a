#include "annotate/text_edits.h"

#include <algorithm>

namespace annotate {

bool apply_edits(std::string_view text, std::vector<TextEdit> edits, std::string& out) {
    out.clear();
    std::stable_sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) {
        return a.at != b.at ? a.at < b.at : (a.size == 0 && b.size != 0);
    });
    std::size_t growth = 0;
    for (const TextEdit& e : edits)
        growth += e.with.size();
    out.reserve(text.size() + growth);
    std::size_t copied = 0;
    for (const TextEdit& e : edits) {
        if (e.at < copied || e.at > text.size() || e.size > text.size() - e.at) {
            out.clear();
            return false;
        }
        out.append(text.substr(copied, e.at - copied));
        out.append(e.with);
        copied = e.at + e.size;
    }
    out.append(text.substr(copied));
    return true;
}

}  // namespace annotate
