/*
 * Asks through Prompts and compares the answer with Yes, so any other answer is false.
 */
#include "common/questionbox.h"

#include "common/prompts.h"

bool askYesCancel(QWidget* parent, const QString& title, const QString& text)
{
    return Verdalo::Prompts::question(parent, title, text, QMessageBox::Yes | QMessageBox::Cancel)
           == QMessageBox::Yes;
}
