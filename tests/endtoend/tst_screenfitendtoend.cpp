// The program's windows maximised on a laptop's 1366 x 768 screen and on a
// 1920 x 1080 one, over the real device library and a simulated supply
// named with the longest name a supply takes: every page of the main
// window and the address map fit with every button inside the window and
// the log's last line in view; the controller box keeps the supply's
// address whole; the address map's fixture table shows its names whole,
// each with a tool tip. Each look is grabbed as a picture into the test's
// temporary folder (and into VERDALO_LAYOUT_SHOTS, when set, for a look
// with one's own eyes).

#include "addressing/dmxmapwidget.h"
#include "controllers/customcombobox.h"
#include "simulatedrig.h"
#include "startedprogram.h"
#include "testenvironment.h"
#include "windowlayout.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SupplyConfig;

namespace {

// The longest name a supply takes, at the address the report was about.
const char* const LongSupplyName = "Lobby ceiling left run - north";
const int SupplyNumber = 50;
const char* const SupplyAddress = "10.1.1.50";

// The supply's fixtures hold the longest names (the longest the program
// knows, and one it does not know) at the top addresses; a list imported
// beside them makes the table longer than it shows, so that sorted by
// address the long names are out of view.
const quint32 LongNamedSerials[] = {0x01000004u, 0x10030003u, 0x7D000001u};
const quint16 LongNamedFirstAddress = 480;
const int Imported = 40;
const quint32 ImportedSerial = 0x32000100u; // "Beamora"
const int FixtureCount = Imported + int(std::size(LongNamedSerials));

// A maximised window: the screen less a title bar and a desktop panel.
const int TitleAndPanel = 60;

// The frame a window manager draws around a window: a title bar and thin
// borders.
const QMargins WindowManagerFrame(1, 20, 1, 1);
// The size of the window's form, at which a window that was last closed
// maximised on a small screen comes back.
const QSize FormSize(754, 625);

struct Screen
{
    const char* name;
    QSize size;
};

const Screen Screens[] = {{"1366x768", QSize(1366, 768)}, {"1920x1080", QSize(1920, 1080)}};

QSize maximisedOn(const QSize& screen)
{
    return screen - QSize(0, TitleAndPanel);
}

} // namespace

class ScreenFitEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    QTemporaryDir pictures;

    DmxMapWidget* mapWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* map = qobject_cast<DmxMapWidget*>(widget))
                return map;
        }
        return nullptr;
    }

    void closeTheMap()
    {
        if (mapWindow() && mapWindow()->isVisible())
            mapWindow()->findChild<QAbstractButton*>(QStringLiteral("doneButton"))->click();
        QVERIFY(!mapWindow() || !mapWindow()->isVisible());
    }

    // A picture of the window as it shows now, kept in the test's temporary
    // folder (and in VERDALO_LAYOUT_SHOTS when set).
    void keepPicture(QWidget* shown, const QString& name)
    {
        const QImage picture = shown->grab().toImage();
        const QString file = QStringLiteral("%1-%2x%3.png").arg(name).arg(shown->width()).arg(shown->height());
        QVERIFY(picture.save(pictures.filePath(file)));
        const QString copies = qEnvironmentVariable("VERDALO_LAYOUT_SHOTS");
        if (!copies.isEmpty())
            picture.save(QDir(copies).filePath(file));
    }

    // Shows the window maximised on the screen and keeps a picture of it.
    void showMaximised(QWidget* shown, const QSize& screen, const QString& name)
    {
        const QSize size = maximisedOn(screen);
        shown->resize(size);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QCoreApplication::processEvents();
        QVERIFY2(shown->size() == size,
                 qPrintable(QStringLiteral("%1 is %2x%3 at the least; the screen leaves %4x%5")
                                .arg(describe(shown))
                                .arg(shown->minimumSize().width())
                                .arg(shown->minimumSize().height())
                                .arg(size.width())
                                .arg(size.height())));
        keepPicture(shown, name);
    }

    // A fault when the log's last line is not in view.
    QString lastLogLineFault()
    {
        auto* log = control<QTextEdit>(QStringLiteral("logger"));
        const QTextBlock last = log->document()->lastBlock();
        const QTextLayout* layout = last.layout();
        if (!layout || layout->lineCount() == 0)
            return QStringLiteral("the log is empty");
        const QRectF lineInBlock = layout->lineAt(layout->lineCount() - 1).rect();
        const QRectF blockInDocument = log->document()->documentLayout()->blockBoundingRect(last);
        const QPoint scrolled(log->horizontalScrollBar()->value(), log->verticalScrollBar()->value());
        const QRect line = lineInBlock.translated(blockInDocument.topLeft()).toAlignedRect().translated(-scrolled);
        if (!log->viewport()->rect().contains(line)) {
            return QStringLiteral("the log's last line %1 is not inside its view %2")
                .arg(rectText(line), rectText(log->viewport()->rect()));
        }
        return placementFault(log->viewport());
    }

    // Opens the map on the supply's fixtures, then imports the short-named
    // list beside them, as a user would.
    void openTheMapWithTheList()
    {
        window->showNormal();
        control<QAbstractButton>(QStringLiteral("mapFixturesButton"))->click();
        QVERIFY(mapWindow());
        QTRY_VERIFY(mapWindow()->isVisible());
        auto* table = mapWindow()->findChild<QTableView*>(QStringLiteral("tableView"));
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), int(std::size(LongNamedSerials)), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(mapWindow()->findChildren<QProgressDialog*>().isEmpty()
                                     || !mapWindow()->findChild<QProgressDialog*>()->isVisible(),
                                 30000);
        QFile list(pictures.filePath(QStringLiteral("imported.csv")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("Serial Number,DMX Address\n");
        for (int n = 0; n < Imported; ++n)
            list.write(QByteArray::number(ImportedSerial + n, 16) + ',' + QByteArray::number(1 + 10 * n) + '\n');
        list.close();
        user->answerFile(list.fileName());
        mapWindow()->findChild<QAction*>(QStringLiteral("importFixturesAction"))->trigger();
        QCOMPARE(table->model()->rowCount(), FixtureCount);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(pictures.isValid());
        QVERIFY2(start(), qPrintable(rig.errorText()));
        QVERIFY2(rig.addSupply(SupplyConfig::numbered(1, 2, 1, 0)), qPrintable(rig.errorText()));
        QVERIFY(openWindow());

        // The long-named supply turns up after the window was first shown.
        SupplyConfig supply = SupplyConfig::numbered(SupplyNumber, 2, 1, 0);
        supply.name = LongSupplyName;
        quint16 address = LongNamedFirstAddress;
        for (quint32 serial : LongNamedSerials) {
            supply.ports[0].fixtures.append(SimulatedFixture::withAddress(serial, address));
            address += 10;
        }
        QCOMPARE(supply.address.toString(), QLatin1String(SupplyAddress));
        QVERIFY2(rig.addSupply(supply), qPrintable(rig.errorText()));
        const int requests = rig.discoverRequests();
        manager().on_refreshButton_clicked();
        QVERIFY(rig.awaitDiscovery(requests));
        const int uid = rig.uidOf(supply.serial);
        QVERIFY(uid >= 0);
        chooseController(uid);
    }

    void cleanupTestCase()
    {
        closeTheMap();
        QCOMPARE(close(), 0);
    }

    void everyPageFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("page");
        const char* const pages[] = {"fixedColor_Button", "washRainbow_Button", "streak_Button", "DMXButton",
                                     "VMQButton",         "programming_Button", "SNButton"};
        for (const Screen& screen : Screens) {
            for (const char* page : pages)
                QTest::addRow("%s %s", screen.name, page) << screen.size << QString::fromLatin1(page);
        }
    }

    void everyPageFitsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, page);
        closeTheMap();
        control<QAbstractButton>(page)->click();
        showMaximised(window.get(), screen, page);
        if (QTest::currentTestFailed())
            return;
        QStringList faults = buttonsOutside(window.get());
        const QString log = lastLogLineFault();
        if (!log.isEmpty())
            faults << log;
        // On the large screen every page shows whole, as it always has.
        if (screen.height() >= 1080)
            faults << scrolledAreas(window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // The window opens with its frame inside the screen, at least at the
    // size its pages need where the screen has room for it: at a first
    // start, and with the geometry a smaller screen left in the settings.
    // Where it has room its pages show whole, the fixtures' page (whose
    // buttons a small window hid behind a scroll bar) included.
    void theWindowOpensWithItsFrameOnTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("restored");
        for (const Screen& screen : Screens) {
            QTest::addRow("first start on %s", screen.name) << screen.size << QRect();
            QTest::addRow("restored from a smaller screen on %s", screen.name)
                << screen.size << QRect(QPoint(30, 40), FormSize);
        }
    }

    void theWindowOpensWithItsFrameOnTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, restored);
        closeTheMap();
        control<QAbstractButton>(QStringLiteral("programming_Button"))->click();
        window->showNormal();
        window->setGeometry(restored.isNull() ? QRect(QPoint(0, 0), FormSize) : restored);
        const QRect available(QPoint(0, 0), screen);
        const QSize needed = window->sizeHint();

        VerdaloProTestAccess::placeOnScreen(*window, restored, available, WindowManagerFrame);
        QCoreApplication::processEvents();
        const QRect placed = window->geometry();
        const QRect framed = placed.marginsAdded(WindowManagerFrame);
        keepPicture(window.get(), QStringLiteral("opened"));
        QVERIFY2(available.contains(framed),
                 qPrintable(QStringLiteral("the frame %1 is not inside the screen %2")
                                .arg(rectText(framed), rectText(available))));

        const QSize room = available.size().shrunkBy(WindowManagerFrame);
        QStringList faults;
        if (needed.width() <= room.width() && placed.width() < needed.width())
            faults << QStringLiteral("%1 wide, the pages need %2").arg(placed.width()).arg(needed.width());
        if (needed.height() <= room.height() && placed.height() < needed.height())
            faults << QStringLiteral("%1 high, the pages need %2").arg(placed.height()).arg(needed.height());
        // The large screen has room for the pages, which then show whole.
        if (screen.height() >= 1080) {
            QVERIFY(needed.width() <= room.width() && needed.height() <= room.height());
            faults << scrolledAreas(window.get()) << buttonsOutside(window.get());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // After every page, the fixtures' own included, was shown at both sizes:
    // their reads ran the event loop while the supply answered, and the
    // map's discovery still reaches the supply.
    void theAddressMapFitsWithNamesWhole_data()
    {
        QTest::addColumn<QSize>("screen");
        for (const Screen& screen : Screens)
            QTest::newRow(screen.name) << screen.size;
    }

    void theAddressMapFitsWithNamesWhole()
    {
        QFETCH(QSize, screen);
        if (!mapWindow() || !mapWindow()->isVisible())
            openTheMapWithTheList();
        if (QTest::currentTestFailed())
            return;
        DmxMapWidget* map = mapWindow();
        showMaximised(map, screen, QStringLiteral("addressmap"));
        if (QTest::currentTestFailed())
            return;
        QStringList faults = buttonsOutside(map);

        auto* table = map->findChild<QTableView*>(QStringLiteral("tableView"));
        QAbstractItemModel* model = table->model();
        QCOMPARE(model->rowCount(), FixtureCount);
        // Sorted by address, the longest name is out of view: the columns
        // were fitted to more than the rows on screen.
        const QModelIndex last = model->index(model->rowCount() - 1, 0);
        QCOMPARE(last.data().toString(), QStringLiteral("Vivra Lorvan RZ Kordane / Wendle Kordane"));
        QVERIFY(!table->viewport()->rect().intersects(table->visualRect(last)));

        int columns = 0;
        for (int column = 0; column < model->columnCount(); ++column)
            columns += table->columnWidth(column);
        if (columns > table->viewport()->width())
            faults << QStringLiteral("the columns need %1, the table shows %2").arg(columns).arg(table->viewport()->width());
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex name = model->index(row, 0);
            const QString text = name.data().toString();
            const int needed = table->sizeHintForIndex(name).width();
            if (table->columnWidth(0) < needed)
                faults << QStringLiteral("\"%1\" needs %2, the Name column has %3").arg(text).arg(needed).arg(table->columnWidth(0));
            if (name.data(Qt::ToolTipRole).toString() != text)
                faults << QStringLiteral("\"%1\" has the tool tip \"%2\"").arg(text, name.data(Qt::ToolTipRole).toString());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    void theControllerBoxKeepsTheAddress_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("whole");
        QTest::newRow("maximised on 1366x768") << maximisedOn(Screens[0].size) << true;
        QTest::newRow("maximised on 1920x1080") << maximisedOn(Screens[1].size) << true;
        // The narrowest the window goes: the name gives way, not the address.
        QTest::newRow("narrowest") << QSize(1, maximisedOn(Screens[0].size).height()) << false;
    }

    void theControllerBoxKeepsTheAddress()
    {
        QFETCH(QSize, size);
        QFETCH(bool, whole);
        closeTheMap();
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        auto* box = control<CustomComboBox>(QStringLiteral("controllers_comboBox"));
        const QString full =
            QStringLiteral("%1   IP: %2").arg(QLatin1String(LongSupplyName), QLatin1String(SupplyAddress));
        QCOMPARE(box->currentText(), full);
        const QString shown = box->displayedText();
        keepPicture(window.get(), QStringLiteral("controller"));

        QVERIFY2(shown.endsWith(QStringLiteral("IP: %1").arg(QLatin1String(SupplyAddress))), qPrintable(shown));
        if (whole)
            QCOMPARE(shown, full);
        else
            QVERIFY2(shown.contains(QChar(0x2026)) && shown.startsWith(QStringLiteral("Lobby")), qPrintable(shown));
        // What is drawn fits the box's text field.
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const int needed = box->fontMetrics().horizontalAdvance(shown);
        QVERIFY2(needed <= field.width(), qPrintable(QStringLiteral("\"%1\" needs %2, the field has %3")
                                                          .arg(shown)
                                                          .arg(needed)
                                                          .arg(field.width())));
    }
};

VERDALO_TEST_MAIN(ScreenFitEndToEndTest)
#include "tst_screenfitendtoend.moc"
