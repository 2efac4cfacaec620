/*
 * Turns the cells selected on a channel map and one chosen level into a full set of channel
 * values, and hands them to the effect by signal. Selection changes and level edits both end in
 * recomputeAndSend, which refills the shared array from the scene; the updating flag holds the
 * selection's sends back during a bulk change. Slider and spin box follow each other, and the spin
 * box is the one that is read.
 */
#include "lighttests/testdmxframe.h"

#include "addressing/dmxmapscene.h"
#include "addressing/dmxmapview.h"
#include "common/settingskeys.h"
#include "lighttests/testdmx.h"
#include "ui_testdmxframe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QSettings>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The stored index of a combo box's list, or the key's default where the
// stored value is not one of its indexes (a hand-edited or foreign file):
// the box would otherwise show no item at all.
int storedIndex(const QString& key, int defaultIndex, int count)
{
    // toInt answers 0 for text that is no number, which would pass for a real index, so the flag
    // is tested too. With a count of 5, a stored 5 or -1 gives the default.
    bool isNumber = false;
    const int index = QSettings().value(key, defaultIndex).toInt(&isNumber);
    return isNumber && index >= 0 && index < count ? index : defaultIndex;
}

} // namespace

TestDmxFrame::TestDmxFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
    , ui(new Ui::TestDmxFrameClass)
{
    // setupUi links slots to widgets by their on_widget_signal names, so renaming either one
    // breaks the link at run time, not at compile time.
    ui->setupUi(this);
    auto* testDmx = new TestDmx(this);
    effect = testDmx;
    scene = new DmxMapScene(this);
    ui->mapView->setScene(scene);

    connect(ui->mapView, &DmxMapView::mapViewResized, scene, &DmxMapScene::reflowAllItems);
    connect(scene, &QGraphicsScene::selectionChanged, this, &TestDmxFrame::sendUpdate);
    // The signal carries a pointer to this frame's own array. Sender and receiver share a thread,
    // so the slot copies the values before emit returns.
    connect(this, &TestDmxFrame::bufferUpdated, testDmx, &TestDmx::handleDMXValuesChanged);

    // The list's index is one less than the group size: index 0 builds single channels, index 2
    // groups of three.
    scene->buildBackground(ui->channelsComboBox->currentIndex() + 1);
    ui->mapView->setFocus();
    applyZoom(ui->zoomComboBox->currentText());

    ui->channelsComboBox->installEventFilter(this);
    ui->zoomComboBox->installEventFilter(this);
}

// The scene goes with the frame's children, after this frame has stopped
// being one; the selection changes of its going must not reach it.
TestDmxFrame::~TestDmxFrame()
{
    disconnect(scene, nullptr, this, nullptr);
}

QString TestDmxFrame::startMessage()
{
    return tr("Starting Test Channels");
}

void TestDmxFrame::prepareFrame(bool takeFocus, bool is_allSupplies)
{
    Q_UNUSED(is_allSupplies)
    if (takeFocus)
        ui->mapView->setFocus();
}

void TestDmxFrame::recomputeAndSend()
{
    scene->fillBuffer(values, static_cast<unsigned char>(ui->dmxValue_spinBox->value()));
    emit bufferUpdated(values, LightTests::FrameChannels);
}

void TestDmxFrame::sendUpdate()
{
    // Selection changes raised inside selectAll stop here, as it sends once itself when the scene
    // is done.
    if (!updating)
        recomputeAndSend();
}

void TestDmxFrame::selectAll(bool select)
{
    // One frame for the whole selection, not one per cell.
    updating = true;
    scene->selectAllBackground(select);
    updating = false;
    recomputeAndSend();
    ui->mapView->setFocus();
}

void TestDmxFrame::on_allOnButton_clicked()
{
    selectAll(true);
}

void TestDmxFrame::on_allOffButton_clicked()
{
    selectAll(false);
}

void TestDmxFrame::on_dmxValue_slider_valueChanged(int value)
{
    // The slider sends nothing itself: setting the spin box runs that box's slot, which does.
    if (ui->dmxValue_spinBox->value() != value)
        ui->dmxValue_spinBox->setValue(value);
    ui->mapView->setFocus();
}

void TestDmxFrame::on_dmxValue_spinBox_valueChanged(int value)
{
    QCoreApplication::processEvents();
    if (ui->dmxValue_slider->value() != value) {
        // Unblocked, the slider would run its own slot and pull the focus to the map while the
        // user types in the spin box.
        const QSignalBlocker quiet(ui->dmxValue_slider);
        ui->dmxValue_slider->setValue(value);
    }
    if (updating)
        return;
    recomputeAndSend();
}

void TestDmxFrame::applyZoom(const QString& text)
{
    // "150%" becomes a scale of 1.5.
    QString number = text;
    number.remove(QLatin1Char('%'));
    scene->setScale(number.toDouble() / 100.0);
}

void TestDmxFrame::on_zoomComboBox_currentIndexChanged(QString text)
{
    applyZoom(text);
    ui->mapView->setFocus();
}

void TestDmxFrame::on_channelsComboBox_currentIndexChanged(int index)
{
    scene->buildBackground(index + 1);
    ui->mapView->setFocus();
}

void TestDmxFrame::mousePressEvent(QMouseEvent* event)
{
    BaseFrame::mousePressEvent(event);
    ui->mapView->setFocus();
}

void TestDmxFrame::keyPressEvent(QKeyEvent* event)
{
    // A key is passed on only while the scene has the focus; otherwise it is ignored so that a
    // parent widget can take it.
    if (scene->hasFocus())
        QCoreApplication::sendEvent(scene, event);
    else
        event->ignore();
}

bool TestDmxFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Swallows the wheel over both lists, so that scrolling across them cannot change the zoom or
    // rebuild the map.
    if (event->type() == QEvent::Wheel && (watched == ui->channelsComboBox || watched == ui->zoomComboBox))
        return true;
    return BaseFrame::eventFilter(watched, event);
}

void TestDmxFrame::loadLastSettings()
{
    ui->zoomComboBox->setCurrentIndex(
        storedIndex(TestDmxKeys::Zoom, TestDmxKeys::DefaultZoom, ui->zoomComboBox->count()));
    bool isNumber = false;
    int value = QSettings().value(TestDmxKeys::TestValue, TestDmxKeys::DefaultTestValue).toInt(&isNumber);
    if (!isNumber)
        value = TestDmxKeys::DefaultTestValue;
    // Clamped to the slider's ends: with a top of 255, a stored 300 loads as 255. The slider's
    // slot then carries the value to the spin box.
    ui->dmxValue_slider->setValue(
        std::clamp(value, ui->dmxValue_slider->minimum(), ui->dmxValue_slider->maximum()));
    ui->channelsComboBox->setCurrentIndex(storedIndex(TestDmxKeys::FixtureChannels,
                                                      TestDmxKeys::DefaultFixtureChannels,
                                                      ui->channelsComboBox->count()));
}

void TestDmxFrame::loadDefaultSettings()
{
    QSettings settings;
    settings.setValue(TestDmxKeys::Zoom, TestDmxKeys::DefaultZoom);
    settings.setValue(TestDmxKeys::TestValue, TestDmxKeys::DefaultTestValue);
    settings.setValue(TestDmxKeys::FixtureChannels, TestDmxKeys::DefaultFixtureChannels);
    settings.sync();
    loadLastSettings();
}

void TestDmxFrame::saveLastSettings()
{
    QSettings settings;
    settings.setValue(TestDmxKeys::Zoom, ui->zoomComboBox->currentIndex());
    settings.setValue(TestDmxKeys::TestValue, ui->dmxValue_spinBox->value());
    settings.setValue(TestDmxKeys::FixtureChannels, ui->channelsComboBox->currentIndex());
}
