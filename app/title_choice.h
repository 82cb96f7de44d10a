// The question a title query asks: which of the standards the site found for
// the name to check. Tests answer it through a seam, as they answer the
// sheet choice.
#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "batch/title_search.h"

namespace app {

// The place in `matches` of the standard the user picks; nullopt when the
// user cancels.
std::optional<std::size_t> choose_title_match(QWidget* parent,
                                              const std::vector<stdcheck::TitleMatch>& matches);

// Answers instead of the user; returns the seam it replaces. An empty seam
// puts the dialog back.
using TitleChoiceSeam =
    std::function<std::optional<std::size_t>(const std::vector<stdcheck::TitleMatch>&)>;
TitleChoiceSeam set_title_choice_seam(TitleChoiceSeam seam);

}  // namespace app
