#ifndef VERDALO_TESTS_OBSERVINGPROMPTS_H
#define VERDALO_TESTS_OBSERVINGPROMPTS_H

#include "promptscript.h"

#include <QUrl>

#include <functional>

// The scripted user, with a look at the program while a box is open or a
// page is being opened: the program runs on (signals arrive, timers fire)
// while it waits for the user or the desktop.
class ObservingPrompts : public Verdalo::Testing::PromptScript
{
public:
    std::function<void(const QString& title)> whileBoxIsOpen;
    std::function<void(const QUrl& url)> whilePageOpens;

    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        if (whileBoxIsOpen)
            whileBoxIsOpen(title);
        return PromptScript::message(icon, parent, title, text, buttons, defaultButton);
    }

    bool openUrl(const QUrl& url) override
    {
        if (whilePageOpens)
            whilePageOpens(url);
        return PromptScript::openUrl(url);
    }
};

#endif
