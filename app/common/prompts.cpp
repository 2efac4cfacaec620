/*
 * Sends each request of the Prompts functions to one replaceable responder. Every call asks
 * responder() for the current one: the installed object when there is one, otherwise the built-in
 * that opens the toolkit's boxes and dialogs. The four message functions differ only in the icon
 * they pass, and the answer comes back to the caller unchanged. The shared state is a single
 * pointer, set by install() and cleared when the responder it points to is destroyed.
 */
#include "common/prompts.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QUrl>

namespace Verdalo {

namespace {

// Shows what the program asks exactly as the toolkit's own functions do.
class ToolkitResponder : public PromptResponder
{
public:
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        // The four kinds with a toolkit function of their own return from here. NoIcon has none,
        // so it leaves the switch and its box is built by hand below.
        switch (icon) {
        case QMessageBox::Information:
            return QMessageBox::information(parent, title, text, buttons, defaultButton);
        case QMessageBox::Warning:
            return QMessageBox::warning(parent, title, text, buttons, defaultButton);
        case QMessageBox::Critical:
            return QMessageBox::critical(parent, title, text, buttons, defaultButton);
        case QMessageBox::Question:
            return QMessageBox::question(parent, title, text, buttons, defaultButton);
        case QMessageBox::NoIcon:
            break;
        }
        QMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        // exec() returns an int that, for a box with standard buttons, is the value of the button
        // chosen, so the cast gives the same kind of answer as the calls above.
        return QMessageBox::StandardButton(box.exec());
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }

    int exec(QDialog* dialog) override
    {
        return dialog->exec();
    }

    bool openUrl(const QUrl& url) override
    {
        return QDesktopServices::openUrl(url);
    }
};

ToolkitResponder toolkitResponder;
// Null means that toolkitResponder answers. The pointer owns nothing.
PromptResponder* currentResponder = nullptr;

// Looked up anew for each prompt, so a change made by install() counts from the next prompt on.
PromptResponder& responder()
{
    return currentResponder ? *currentResponder : toolkitResponder;
}

} // namespace

PromptResponder::~PromptResponder()
{
    // A responder destroyed while installed takes itself out, so the next prompt falls back to the
    // toolkit instead of reaching a dead object. The one it had replaced does not come back by
    // itself. A responder that is no longer current changes nothing.
    if (currentResponder == this)
        currentResponder = nullptr;
}

QMessageBox::StandardButton Prompts::information(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return responder().message(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompts::warning(QWidget* parent, const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return responder().message(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompts::critical(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return responder().message(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompts::question(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return responder().message(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

QString Prompts::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return responder().openFileName(parent, caption, dir, filter);
}

QString Prompts::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return responder().saveFileName(parent, caption, dir, filter);
}

int Prompts::exec(QDialog* dialog)
{
    // Checked before the responder is asked, so a null dialog is never passed on from here.
    if (!dialog)
        return QDialog::Rejected;
    return responder().exec(dialog);
}

bool Prompts::openUrl(const QUrl& url)
{
    return responder().openUrl(url);
}

PromptResponder* Prompts::install(PromptResponder* responder)
{
    // Handing the old pointer back lets callers nest: with A installed, install(B) returns A, and
    // install(A) afterwards restores it.
    PromptResponder* previous = currentResponder;
    currentResponder = responder;
    return previous;
}

PromptResponder* Prompts::installed()
{
    return currentResponder;
}

} // namespace Verdalo
