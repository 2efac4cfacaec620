// The splash and the about box: the versions they show over the splash
// picture, and the about box closing on the first click wherever it lands.

#include "fakerigcore.h"
#include "mainwindow/aboutdialog.h"
#include "mainwindow/splashdlg.h"
#include "mainwindowtestcase.h"
#include "promptscript.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QFile>
#include <QLabel>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::PromptScript;

namespace {

// Checks the look and the version texts of the splash and the about box, and that a click closes
// the latter. Labels are found by object name; a missing one yields a text naming it, so the
// comparison fails readably instead of using a null pointer. The about box is modal, so its checks
// and the click sit in a handler handed to PromptScript before showAbout() is called. That handler
// stores what it saw in locals, which are compared once the call has returned.
QString labelText(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// A failed QCOMPARE or QVERIFY returns from this helper only: the test is marked as failed, but
// the caller carries on with its next line.
void checkCommonLook(QDialog* dialog)
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("About Verdalo Pro"));
    // Equal minimum and maximum sizes are what make the dialog impossible to resize.
    QCOMPARE(dialog->minimumSize(), QSize(540, 306));
    QCOMPARE(dialog->maximumSize(), QSize(540, 306));
    QVERIFY(dialog->styleSheet().contains(QStringLiteral("url(:/VerdaloPro/Resources/splash.png)")));
    // The style sheet only names the picture, and a wrong path there would go unnoticed, so the
    // resource itself is looked up as well.
    QVERIFY(QFile::exists(QStringLiteral(":/VerdaloPro/Resources/splash.png")));
}

} // namespace

class SplashAboutTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void splash()
    {
        SplashDlg splash(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

        checkCommonLook(&splash);
        QCOMPARE(labelText(&splash, "versionLabel"), QStringLiteral("Version 1.4.6 Build 20120103"));
    }

    // The window opens the about box modally with the three versions; the
    // first click closes it, on a label as on the background.
    void aboutBox_data()
    {
        QTest::addColumn<QString>("clickedLabel"); // empty: the dialog itself

        QTest::newRow("click on a version") << "qtVersionLabel";
        QTest::newRow("click on a caption") << "versionCaption";
        QTest::newRow("click on the background") << QString();
    }

    void aboutBox()
    {
        QFETCH(QString, clickedLabel);

        // Set before the window exists, so the fake answers with this version whenever the program
        // first asks.
        FakeRigcore::setResult(QStringLiteral("getVersionString"), QStringLiteral("2.0.1 Build 20111224"));
        StartedWindow started;
        PromptScript prompts;
        QStringList shown;
        // Neither Rejected (0) nor Accepted (1), so a handler that never got as far as the click
        // shows up at the end.
        int resultAfterClick = -1;
        // The script's own answer is Rejected while the click must give Accepted, so the two
        // cannot be confused.
        prompts.answerDialog(QDialog::Rejected, [&](QDialog* dialog) {
            checkCommonLook(dialog);
            QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
            QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            shown << labelText(dialog, "versionLabel") << labelText(dialog, "rigcoreVersionLabel")
                  << labelText(dialog, "qtVersionLabel");
            dialog->show();
            QWidget* target = dialog;
            if (!clickedLabel.isEmpty())
                target = dialog->findChild<QLabel*>(clickedLabel);
            // This returns from the lambda only; resultAfterClick then stays at -1.
            QVERIFY(target);
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
            // Read straight after the click, before the script gives its own answer.
            resultAfterClick = dialog->result();
        });

        VerdaloProTestAccess::showAbout(started.window);

        QCOMPARE(prompts.prompts().size(), 1);
        QCOMPARE(prompts.prompts().first().dialogClass, QStringLiteral("AboutDialog"));
        QCOMPARE(prompts.prompts().first().parent.data(), static_cast<QWidget*>(&started.window));
        // qVersion() is the version of the Qt library loaded at run time, which may differ from
        // the one compiled against.
        const QString qtVersion = QString::fromLatin1(qVersion());
        QCOMPARE(shown, (QStringList{"1.4.6 Build 20120103", "2.0.1 Build 20111224", qtVersion}));
        QCOMPARE(resultAfterClick, int(QDialog::Accepted));
    }
};

VERDALO_TEST_MAIN(SplashAboutTest)
#include "tst_splashabout.moc"
