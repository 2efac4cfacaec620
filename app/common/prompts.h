#ifndef VERDALO_PROMPTS_H
#define VERDALO_PROMPTS_H

#include <QMessageBox>
#include <QString>

class QDialog;
class QUrl;
class QWidget;

namespace Verdalo {

// Answers the program's questions to the user. The default responder shows
// the toolkit's own boxes and dialogs; a test installs one that records each
// prompt and answers it from a script, so modal boxes never block a test.
class PromptResponder
{
public:
    virtual ~PromptResponder();

    // A message box of the given kind; the answer is the button chosen.
    virtual QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    // A file dialog; the answer is the chosen path, empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    // Runs one of the program's modal dialogs (or a message box built by
    // hand); the answer is the dialog's result code.
    virtual int exec(QDialog* dialog) = 0;
    // Hands a URL to the desktop; the answer tells whether that worked.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The one way the program asks the user something or hands something to the
// desktop. Every message box, file dialog, modal dialog and URL opening of
// the program goes through these functions.
class Prompts
{
public:
    static QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString());
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString());

    // QDialog::exec of a dialog the caller made; QDialog::Rejected for null.
    static int exec(QDialog* dialog);

    static bool openUrl(const QUrl& url);

    // Installs a responder for the whole process and returns the one it
    // replaces (null when the toolkit's boxes were in place). Passing null
    // restores the toolkit's boxes. The caller keeps ownership.
    static PromptResponder* install(PromptResponder* responder);
    static PromptResponder* installed();
};

} // namespace Verdalo

#endif
