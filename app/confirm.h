// Yes/no questions the window asks before it throws work away (a replaced
// list, deleted rows, a close with results not exported); tests answer them
// through a seam, as they answer the file dialogs.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace app {

// True when the user agrees. The question is asked in a modal message box
// whose default answer is no.
bool confirm(QWidget* parent, const QString& question);

// Answers every question instead of the user; returns the seam it replaces.
// An empty seam puts the message box back.
using ConfirmSeam = std::function<bool(const QString& question)>;
ConfirmSeam set_confirm_seam(ConfirmSeam seam);

}  // namespace app
