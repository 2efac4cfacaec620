// The main window and the options dialog at the sizes a user meets them:
// from their smallest up to maximised on a 1024x768 and a 1600x1000
// screen. Every word-wrapped label is tall enough for its whole text at
// the width it got, and the controls of one group stay next to each other
// however wide the window grows (measured on the real widgets, from the
// edge of one control's visible content to the next).

#include "controllers/devicecodes.h"
#include "mainwindow/preferencesdlg.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

// What a user still reads as "next to each other".
const int MaxGap = 40;

// The rectangle in the window where a widget shows something: a label's
// text (by its alignment), any other widget's whole area, a container's
// visible content as the union of its children's.
QRect contentRect(const QWidget* widget, const QWidget* window)
{
    const QPoint origin = widget->mapTo(window, QPoint(0, 0));
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty())
            return {};
        const QRect inside = label->contentsRect();
        const int textWidth = qMin(inside.width(), label->fontMetrics().horizontalAdvance(label->text()));
        int left = inside.left();
        if (label->alignment() & Qt::AlignRight)
            left = inside.right() + 1 - textWidth;
        else if (label->alignment() & Qt::AlignHCenter)
            left = inside.left() + (inside.width() - textWidth) / 2;
        return QRect(origin + QPoint(left, inside.top()), QSize(textWidth, inside.height()));
    }
    // A widget with a layout is a group of controls; any other shows
    // itself whole (a spin box's line edit is only part of it).
    if (!widget->layout())
        return QRect(origin, widget->size());
    QRect united;
    const QList<QWidget*> children = widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        if (child->isVisible() && !child->isWindow())
            united |= contentRect(child, window);
    }
    return united;
}

// Texts that do not fit: word-wrapped labels shorter than their text needs
// at their width, one-line labels and push buttons narrower than theirs.
QStringList clippedTexts(const QWidget* root)
{
    QStringList clipped;
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (label->height() < needed) {
                clipped << QStringLiteral("%1 (%2 high, needs %3 at width %4)")
                               .arg(label->objectName())
                               .arg(label->height())
                               .arg(needed)
                               .arg(label->width());
            }
        } else if (!Qt::mightBeRichText(label->text())) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            if (label->contentsRect().width() < needed) {
                clipped << QStringLiteral("%1 (%2 wide, needs %3)")
                               .arg(label->objectName())
                               .arg(label->contentsRect().width())
                               .arg(needed);
            }
        }
    }
    const QList<QPushButton*> buttons = root->findChildren<QPushButton*>();
    for (const QPushButton* button : buttons) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // The text, its icon and the least margin a style leaves.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        const int needed = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')))
            + icon + margin;
        if (button->width() < needed) {
            clipped << QStringLiteral("%1 (%2 wide, needs %3)")
                           .arg(button->objectName())
                           .arg(button->width())
                           .arg(needed);
        }
    }
    return clipped;
}

// The horizontal gap from the right edge of one control's content to the
// left edge of the next's; a message when it is too wide or they overlap.
QString gapFault(const QWidget* window, const QWidget* left, const QWidget* right)
{
    const QRect a = contentRect(left, window);
    const QRect b = contentRect(right, window);
    const int gap = b.left() - (a.right() + 1);
    if (gap >= 0 && gap <= MaxGap)
        return {};
    return QStringLiteral("%1 -> %2: gap %3 (%4 .. %5)")
        .arg(left->objectName(), right->objectName())
        .arg(gap)
        .arg(a.right() + 1)
        .arg(b.left());
}

QList<QSize> sizesFrom(const QSize& minimum)
{
    // Maximised on the two screens: the screen less a window frame and a
    // panel, as a desktop leaves it.
    return {minimum, QSize(1024, 768 - 60), QSize(1600, 1000 - 60)};
}

} // namespace

class LayoutFitTest : public QObject
{
    Q_OBJECT

    void showAt(QWidget& window, const QSize& size)
    {
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), size.expandedTo(window.minimumSize()));
        // For a look with one's own eyes: VERDALO_LAYOUT_SHOTS=folder.
        const QString shots = qEnvironmentVariable("VERDALO_LAYOUT_SHOTS");
        if (!shots.isEmpty()) {
            window.grab().save(QStringLiteral("%1/%2-%3x%4-%5.png")
                                   .arg(shots, window.objectName())
                                   .arg(window.width())
                                   .arg(window.height())
                                   .arg(++shotCount));
        }
    }

    int shotCount = 0;

private Q_SLOTS:
    void initTestCase() { useProgramSettingsScope(); }

    void mainWindowKeepsItsGroups()
    {
        StartedWindow started;
        // As the default run shows it: a supply selected, the frames usable.
        started.selectController(InterfaceType::Raylink, DeviceType::PellisSupply);
        QMainWindow& window = started.window;
        const QList<QSize> sizes = sizesFrom(window.minimumSizeHint());
        for (const QSize& size : sizes) {
            showAt(window, size);
            // The one the user sees: hidden dialogs hold widgets of the
            // same names.
            auto find = [&window](const char* name) {
                const QList<QWidget*> widgets = window.findChildren<QWidget*>(QLatin1String(name));
                for (QWidget* widget : widgets) {
                    if (widget->isVisible())
                        return widget;
                }
                qFatal("no visible widget %s", name);
                return static_cast<QWidget*>(nullptr);
            };
            const QString at = QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height());
            QStringList faults;
            // The controller list and its refresh button; the output and the
            // channel range; the colour field and its brightness slider.
            const QList<QPair<const char*, const char*>> neighbours = {
                {"controllers_comboBox", "refreshButton"},
                {"portCtrlsWidget", "dmxRangeCtrlsWidget"},
                {"HSBwidget", "brightnessSlider"},
            };
            for (const auto& pair : neighbours) {
                const QString fault = gapFault(&window, find(pair.first), find(pair.second));
                if (!fault.isEmpty())
                    faults << fault + at;
            }
            for (const QString& clipped : clippedTexts(&window))
                faults << clipped + at;
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        }
    }

    void optionsDialogShowsEveryNoteWhole()
    {
        StartedWindow started;
        PreferencesDlg dialog(&started.manager(), &started.window);
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        QVERIFY(tabs);
        // As it opens, at its smallest, and stretched wide and tall.
        dialog.show();
        const QSize opening = dialog.size();
        const QList<QSize> sizes = {opening, dialog.minimumSize().expandedTo(dialog.minimumSizeHint()),
                                    QSize(1000, 700)};
        for (const QSize& size : sizes) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                showAt(dialog, size);
                const QStringList clipped = clippedTexts(&dialog);
                QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("at %1x%2, tab %3: %4")
                                                           .arg(dialog.width())
                                                           .arg(dialog.height())
                                                           .arg(tab)
                                                           .arg(clipped.join(QStringLiteral("; ")))));
            }
        }
    }
};

VERDALO_TEST_MAIN(LayoutFitTest)
#include "tst_layoutfit.moc"
