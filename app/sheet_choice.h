// The question an import asks when a workbook holds numbers on more than one
// sheet: which sheets make the list. Tests answer it through a seam, as they
// answer the yes/no questions.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lists/list_read.h"

namespace app {

// The sheets the user ticks, by name, the ones the reading took ticked at
// first and only sheets with numbers offered; nullopt when the user cancels.
std::optional<std::vector<std::string>> choose_sheets(
    QWidget* parent, const std::vector<stdcheck::SheetSummary>& sheets);

// Answers instead of the user; returns the seam it replaces. An empty seam
// puts the dialog back.
using SheetChoiceSeam = std::function<std::optional<std::vector<std::string>>(
    const std::vector<stdcheck::SheetSummary>&)>;
SheetChoiceSeam set_sheet_choice_seam(SheetChoiceSeam seam);

}  // namespace app
