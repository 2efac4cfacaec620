#ifndef VERDALO_TESTS_PROMPTSCRIPT_H
#define VERDALO_TESTS_PROMPTSCRIPT_H

#include "common/prompts.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace Verdalo {
namespace Testing {

// Stands in for the user while it lives: every message box, file dialog,
// modal dialog and URL opening of the program is recorded and answered from
// the script at once, so nothing modal ever blocks a test.
//
// Answers are taken in order, one queue per kind of prompt. A prompt whose
// queue is empty is answered as if the user dismissed it (Cancel, else No,
// else OK for a message box; no file; Rejected; not opened) and counted in
// unanswered(), so a test can tell that its script ran short.
class PromptScript : public PromptResponder
{
public:
    enum Kind { Message, OpenFile, SaveFile, Dialog, Url };

    struct Prompt
    {
        explicit Prompt(Kind promptKind)
            : kind(promptKind)
        {
        }

        Kind kind;
        QMessageBox::Icon icon = QMessageBox::NoIcon; // message boxes
        QPointer<QWidget> parent;
        QString title;  // window title or caption
        QString text;   // message text, start folder of a file dialog, URL
        QString filter; // file dialogs
        QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QString dialogClass; // class name of an executed dialog
    };

    PromptScript();
    ~PromptScript() override;
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    void answerButton(QMessageBox::StandardButton button);
    void answerFile(const QString& path);
    // act runs on the dialog before the result is returned, e.g. to fill
    // in its fields as the user would.
    void answerDialog(int result, const std::function<void(QDialog*)>& act = {});
    void answerUrl(bool opened);

    QList<Prompt> prompts() const { return asked; }
    QStringList titles() const;
    int unanswered() const { return missing; }
    void clear();

    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    int exec(QDialog* dialog) override;
    bool openUrl(const QUrl& url) override;

private:
    struct DialogAnswer
    {
        int result;
        std::function<void(QDialog*)> act;
    };

    QString fileAnswer(Kind kind, QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

    PromptResponder* previous;
    QList<Prompt> asked;
    QList<QMessageBox::StandardButton> buttonAnswers;
    QStringList fileAnswers;
    QList<DialogAnswer> dialogAnswers;
    QList<bool> urlAnswers;
    int missing = 0;
};

} // namespace Testing
} // namespace Verdalo

#endif
