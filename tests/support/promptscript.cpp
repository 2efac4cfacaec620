/*
 * Takes the place of the installed prompt responder and answers from queues that the test fills
 * beforehand. A prompt is first copied into the record, then the front entry of its queue is
 * taken, or a dismissal is given and counted as missing when the queue is empty. Open and save
 * file dialogs share one queue, while the other kinds have their own. The former responder comes
 * back on destruction, so nested scripts must end in reverse order.
 */
#include "promptscript.h"

#include <QDialog>
#include <QPushButton>

namespace Verdalo {
namespace Testing {

namespace {

// What pressing Escape would give: the box's rejecting button.
QMessageBox::StandardButton dismissal(QMessageBox::StandardButtons buttons)
{
    // The order decides: Yes with No gives No, Yes with No and Cancel gives Cancel, and Yes alone
    // falls through to NoButton.
    for (QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (buttons.testFlag(button))
            return button;
    }
    return QMessageBox::NoButton;
}

} // namespace

PromptScript::PromptScript()
    : previous(Prompts::install(this))
{
}

PromptScript::~PromptScript()
{
    Prompts::install(previous);
}

void PromptScript::answerButton(QMessageBox::StandardButton button)
{
    buttonAnswers.append(button);
}

void PromptScript::answerFile(const QString& path)
{
    fileAnswers.append(path);
}

void PromptScript::answerDialog(int result, const std::function<void(QDialog*)>& act)
{
    dialogAnswers.append({result, act});
}

void PromptScript::answerUrl(bool opened)
{
    urlAnswers.append(opened);
}

QStringList PromptScript::titles() const
{
    QStringList list;
    for (const Prompt& prompt : asked)
        list.append(prompt.title);
    return list;
}

// Empties the record and leftover answers alike, so a test can start its next step afresh; the
// script stays installed.
void PromptScript::clear()
{
    asked.clear();
    buttonAnswers.clear();
    fileAnswers.clear();
    dialogAnswers.clear();
    urlAnswers.clear();
    missing = 0;
}

QMessageBox::StandardButton PromptScript::message(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                                  const QString& text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    Prompt prompt(Message);
    prompt.icon = icon;
    prompt.parent = parent;
    prompt.title = title;
    prompt.text = text;
    prompt.buttons = buttons;
    prompt.defaultButton = defaultButton;
    // Recorded before the queue is looked at, so prompts() also lists those that found no answer.
    asked.append(prompt);
    if (buttonAnswers.isEmpty()) {
        ++missing;
        return dismissal(buttons);
    }
    return buttonAnswers.takeFirst();
}

QString PromptScript::fileAnswer(Kind kind, QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter)
{
    Prompt prompt(kind);
    prompt.parent = parent;
    prompt.title = caption;
    prompt.text = dir;
    prompt.filter = filter;
    asked.append(prompt);
    if (fileAnswers.isEmpty()) {
        ++missing;
        // A null string is also what QFileDialog returns when the user cancels.
        return QString();
    }
    return fileAnswers.takeFirst();
}

QString PromptScript::openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return fileAnswer(OpenFile, parent, caption, dir, filter);
}

QString PromptScript::saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return fileAnswer(SaveFile, parent, caption, dir, filter);
}

int PromptScript::exec(QDialog* dialog)
{
    Prompt prompt(Dialog);
    prompt.parent = dialog->parentWidget();
    prompt.title = dialog->windowTitle();
    prompt.dialogClass = QString::fromLatin1(dialog->metaObject()->className());
    // A message box run through exec() is recorded with its details, but its answer comes from
    // dialogAnswers, not from buttonAnswers.
    if (const auto* box = qobject_cast<QMessageBox*>(dialog)) {
        prompt.icon = box->icon();
        prompt.text = box->text();
        prompt.buttons = box->standardButtons();
        // defaultButton() is null for a box without one, hence the check before it is mapped to a
        // standard button.
        prompt.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
    }
    asked.append(prompt);
    if (dialogAnswers.isEmpty()) {
        ++missing;
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // Taken off the queue before act runs, so a prompt that act itself sets off gets the next
    // answer.
    const DialogAnswer answer = dialogAnswers.takeFirst();
    if (answer.act)
        answer.act(dialog);
    // Set after act, so the scripted result wins even if act called accept() or reject() on the
    // dialog.
    dialog->setResult(answer.result);
    return answer.result;
}

bool PromptScript::openUrl(const QUrl& url)
{
    Prompt prompt(Url);
    prompt.text = url.toString();
    asked.append(prompt);
    if (urlAnswers.isEmpty()) {
        ++missing;
        return false;
    }
    return urlAnswers.takeFirst();
}

} // namespace Testing
} // namespace Verdalo
