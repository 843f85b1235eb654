/*
 * Runs the single-level DPI frame. It has the eight level buttons listed in m_levels, each
 * carrying its DPI as text, plus one slider and value box for the checked level, a level-count
 * box, and the label_8 marker moved under the selected level. The page fills it through the
 * setters while writing() is false. User actions go from the slider, the plus and minus buttons,
 * the level buttons and the count box to the device setters, and a refused change is put back
 * through checkLevelQuietly and showLevelDpiAgain. A press on the slider sets m_sliderPressed,
 * which holds back sending until the slider's settled event reaches event().
 */
#include "sensordpi.h"
#include "ui_SensorDPI.h"

#include "configsettings.h"
#include "devicesearch.h"
#include "devicesetters.h"
#include "devicestate.h"
#include "sensorcodes.h"
#include "sensorstyle.h"

#include <QButtonGroup>
#include <QSignalBlocker>

namespace {
// This is a zero-based index. Buttons from here up swap between the MaxA and MinA pictures in
// showLargeLook, while those below only lose their padding while checked.
constexpr int kFirstLargeLevel = 5;   // levels 6..8 are the large buttons
// Added to a level button's position in moveMarkerToLevel. For example, a button at (130, 75) puts
// the marker at (142, 88).
const QPoint kMarkerOffset(12, 13);
// The outline is appended to each of the groove, sub-page and add-page rules of the slider.
const char kGrooveEdge[] = "border:1px solid rgb(136, 148, 158);border-radius:3px;";
const char kValueBoxStyle[] = "QSpinBox{background-color: transparent;color: rgb(255,255,255);border: 0px  solid gray;}";
} // namespace

// m_levelGroup is a child of the frame, so Qt deletes it with the frame; ui is deleted in the
// destructor.
SensorDPI::SensorDPI(QWidget *parent)
    : QFrame(parent), ui(new Ui::SensorDPI), m_levelGroup(new QButtonGroup(this))
{
    ui->setupUi(this);
    m_pictureDir = sensorPictureDir();
    m_buttonColor = optionColorTriple("ButtonColor");
    // Taken before any level is checked, so showLargeLook can restore the purple button after it
    // grows.
    m_purpleGeometry = ui->PurpleButton->geometry();
    // The order of this list defines the level index used everywhere here, including the index
    // passed to setCurrentDpiLevel and LookupSensorDpi: 0 is Blue and 7 is LightYellow.
    m_levels = {ui->BlueButton,   ui->BrightRedButton, ui->RedButton,       ui->YellowButton,
                ui->GreenButton,  ui->PurpleButton,    ui->LightBlueButton, ui->LightYellowButton};
    // With an exclusive group, checking one level unchecks the other, which gives levelToggled its
    // pair of toggled(false) and toggled(true) calls.
    m_levelGroup->setExclusive(true);

    const QString &P = m_pictureDir;
    for (int i = 0; i < kDpiLevelCount; ++i) {
        QToolButton *button = m_levels.at(i);
        m_levelGroup->addButton(button);
        button->setStyleSheet(levelStyle("MinA.png") + (i < kFirstLargeLevel ? "QToolButton:checked {padding: 0px 0px; }" : ""));
        // The index is captured by value, so each lambda keeps its own level. For a mouse click,
        // toggled arrives before clicked, so the selection is handled before levelClicked loads
        // its DPI.
        connect(button, &QToolButton::toggled, this, [this, i](bool checked) { levelToggled(i, checked); });
        connect(button, &QToolButton::clicked, this, [this, i] { levelClicked(i); });
    }
    ui->label->setStyleSheet(optionLabelStyle());
    ui->label_2->setStyleSheet(optionLabelStyle());
    // A 5 px white groove, filled in yellow up to the handle. The groove is
    // outlined in grey: white on the page's white card would not show.
    ui->horizontalSliderC->setStyleSheet(
        "QSlider::groove:horizontal{height:3px;background:rgb(255, 255, 255);" + QString(kGrooveEdge) + "}"
        "QSlider::sub-page:horizontal{background:rgb(255,255,0);" + kGrooveEdge + "}"
        "QSlider::add-page:horizontal{background:rgb(255, 255, 255);" + kGrooveEdge + "}"
        "QSlider::handle:horizontal{width:18px;height:18px;margin:-7px 0;border-image: url("
        + P + "HuaKuai.png" + ");}");
    ui->spinBoxA->setStyleSheet(QString::fromLatin1(kValueBoxStyle));
    ui->spinBoxA_2->setStyleSheet(QString::fromLatin1(kValueBoxStyle));
    for (QFrame *box : {ui->frame_2, ui->frame_3})
        box->setStyleSheet("#" + box->objectName() + "{border-image: url(" + P + "Frame.png" + ");}");
    for (CustomPushButton *b : {ui->ReduceLevelA, ui->ReduceLevelA_2})
        b->setStyleSheet("QPushButton{border:0px;background-image: url(" + P + "Reduce.png" + ");}");
    for (CustomPushButton *b : {ui->AddLevelA, ui->AddLevelA_2})
        b->setStyleSheet("QPushButton{border:0px;background-image: url(" + P + "Add.png" + ");}");
    ui->label_8->setStyleSheet("QLabel{border-image: url(" + P + "Level.png" + ");}");
    // The filter sees the mouse press before the slider reacts to it, so the value before the
    // press can be kept.
    ui->horizontalSliderC->installEventFilter(this);
}

SensorDPI::~SensorDPI()
{
    delete ui;
}

// ---- What the page sets ------------------------------------------------------

void SensorDPI::setMaximum(int dpi)
{
    // The slider and the value box share one range so that markLimits, which reads spinBoxA's
    // bounds, matches the slider.
    ui->horizontalSliderC->setMaximum(dpi);
    ui->spinBoxA->setMaximum(dpi);
}

void SensorDPI::setMinimum(int dpi)
{
    ui->horizontalSliderC->setMinimum(dpi);
    ui->spinBoxA->setMinimum(dpi);
}

void SensorDPI::setSliderValue(int dpi)
{
    ui->horizontalSliderC->setValue(dpi);
    // show() brings back a slider that showNoLevels hid.
    ui->horizontalSliderC->show();
}

void SensorDPI::blockSliderSignals(bool block)
{
    ui->horizontalSliderC->blockSignals(block);
}

void SensorDPI::setSliderEnabled(bool enabled)
{
    ui->horizontalSliderC->setEnabled(enabled);
}

void SensorDPI::loadDpiSettings()
{
    const QStringList grades = ConfigSettings::instance()->readStringList(
        selectedDriveGroup(), "DPIGrade");
    // If fewer grades than levels are found, the level texts stay as they are; extra entries are
    // ignored.
    if (grades.size() < kDpiLevelCount)
        return;
    for (int i = 0; i < kDpiLevelCount; ++i)
        m_levels.at(i)->setText(grades.at(i).trimmed());
}

void SensorDPI::setCurrentLevel(int level)
{
    if (level >= 0 && level < kDpiLevelCount)
        m_levels.at(level)->setChecked(true);
}

void SensorDPI::setLevelText(int level, QString text)
{
    if (level >= 0 && level < kDpiLevelCount)
        m_levels.at(level)->setText(text);
}

void SensorDPI::setStep(int level)
{
    // This only records the index; no button is checked and the marker does not move.
    m_currentLevel = level;
}

void SensorDPI::setStepB(int count)
{
    m_levelCount = count;
}

void SensorDPI::setSpinBoxValue(int count)
{
    ui->spinBoxA_2->setValue(count);
    // show() undoes showNoLevels.
    ui->spinBoxA_2->show();
}

void SensorDPI::setSpinBoxMaximum(int maximum, QString text)
{
    Q_UNUSED(text);
    ui->spinBoxA_2->setMaximum(maximum);
}

void SensorDPI::setLevelCount(int last)
{
    // last is the zero-based index of the last visible button, so last 2 shows three levels.
    if (last < 0 || last >= kDpiLevelCount)
        return;
    for (int i = 0; i < kDpiLevelCount; ++i)
        m_levels.at(i)->setVisible(i <= last);
}

void SensorDPI::moveMarkerToLevel(int n)
{
    // For example, n 1 puts the marker under level 0 (Blue) and n 0 is ignored.
    if (n < 1 || n > kDpiLevelCount)
        return;
    ui->label_8->move(m_levels.at(n - 1)->pos() + kMarkerOffset);
    // show() undoes showNoLevels.
    ui->label_8->show();
}

void SensorDPI::setTexts(QString title, QString caption)
{
    ui->label->setText(title);
    ui->label_2->setText(caption);
}

void SensorDPI::setDpiValue(int dpi)
{
    ui->spinBoxA->setValue(dpi);
    ui->spinBoxA->show();
    // This runs after setValue, so the plus and minus marks follow the new value.
    markLimits();
}

void SensorDPI::showLevelTheMouseRuns(int level)
{
    if (level < 0 || level >= kDpiLevelCount)
        return;
    // Plus one, because moveMarkerToLevel counts from one.
    moveMarkerToLevel(level + 1);
    // The check is quiet so that levelToggled does not write the level back to the device.
    checkLevelQuietly(level);
    m_currentLevel = level;
    // The value box changes the level marked: it shows that level's DPI, so
    // that a step from it starts where the level stands.
    showLevelDpiAgain();
}

void SensorDPI::showNoLevels()
{
    // -1 clears the group's check, so checkedLevel() later returns -1.
    checkLevelQuietly(-1);
    for (QToolButton *level : qAsConst(m_levels))
        level->hide();
    for (QWidget *value : QList<QWidget *>{ui->horizontalSliderC, ui->spinBoxA, ui->spinBoxA_2, ui->label_8})
        value->hide();
}

void SensorDPI::refreshLevels() {}

void SensorDPI::resetLevels() {}

// ---- What the user changes -----------------------------------------------------

bool SensorDPI::writing()
{
    return pageMayWrite(PageRefresh::ButtonPage);
}

void SensorDPI::on_horizontalSliderC_sliderMoved(int position)
{
    // The snapped value goes only to the value box here; nothing is sent.
    setDpiValue(snapToDpiRange(position, currentDpiRanges()).dpi);
}

// A press on the slider's groove first pages toward the press and then
// jumps to it: the value changes twice. The slider tells its parent when it
// has settled, and only the settled value is shown and sent.
bool SensorDPI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->horizontalSliderC && event->type() == QEvent::MouseButtonPress) {
        m_sliderPressed = true;
        // Remembered so that event() can tell whether the press actually moved the slider.
        m_valueBeforePress = ui->horizontalSliderC->value();
    }
    return QFrame::eventFilter(watched, event);
}

bool SensorDPI::event(QEvent *event)
{
    // This custom event type is posted by the slider once a press has settled.
    if (event->type() != MySlider::kSliderPressedEvent)
        return QFrame::event(event);
    m_sliderPressed = false;
    // If the press left the value where it was, nothing is sent.
    if (ui->horizontalSliderC->value() != m_valueBeforePress)
        on_horizontalSliderC_valueChanged(ui->horizontalSliderC->value());
    // true consumes the event.
    return true;
}

void SensorDPI::on_horizontalSliderC_valueChanged(int value)
{
    // Intermediate values from paging and jumping during a press are dropped.
    if (m_sliderPressed)
        return;
    // When writing and the device is offline, the slider and value box go back to the level's
    // stored DPI.
    if (writing() && !isDeviceOnline()) {
        showLevelDpiAgain();
        return;
    }
    const DpiSnap snap = snapToDpiRange(value, currentDpiRanges());
    if (snap.pageStep > 0)
        ui->horizontalSliderC->setPageStep(snap.pageStep);
    // With no level checked (-1), only the value box changes.
    const int level = checkedLevel();
    if (level >= 0)
        m_levels.at(level)->setText(QString::number(snap.dpi));
    setDpiValue(snap.dpi);
    // Filling the widget from the device, or applying a whole configuration,
    // must not echo values back to it.
    if (!writing() || g_configApplying != 0)
        return;
    // The snapped DPI goes to the device together with the checked level's index.
    LookupSensorDpi(level, snap.dpi);
}

void SensorDPI::on_AddLevelA_clicked()
{
    // When the device is offline the click is ignored; otherwise setValue runs valueChanged, which
    // snaps and sends.
    if (pageMayWrite() && !isDeviceOnline())
        return;
    ui->horizontalSliderC->setValue(dpiStepUp(ui->spinBoxA->value(), currentDpiRanges()));
}

void SensorDPI::on_ReduceLevelA_clicked()
{
    if (pageMayWrite() && !isDeviceOnline())
        return;
    ui->horizontalSliderC->setValue(dpiStepDown(ui->spinBoxA->value(), currentDpiRanges()));
}

// A change of selection arrives as toggled(false) for the old level, recorded in m_lastUnchecked,
// followed by toggled(true) for the new one.
void SensorDPI::levelToggled(int level, bool checked)
{
    // Both states are handled so a large button returns to its small picture when unchecked.
    if (level >= kFirstLargeLevel)
        showLargeLook(level, checked);
    if (!checked) {
        m_lastUnchecked = level;
        return;
    }
    const int previousChecked = m_lastUnchecked;
    m_lastUnchecked = -1;
    // While the page fills the frame, m_currentLevel is left to setStep.
    if (!writing())
        return;
    const int previousLevel = m_currentLevel;
    m_currentLevel = level;
    moveMarkerToLevel(level + 1);
    // A count change that drops the selected level sends the new level
    // together with the swapped entries.
    if (m_swapping || setCurrentDpiLevel(u8(level)))
        return;
    // The device refused, so the previous level comes back quietly. If no level was checked before
    // (-1), checkLevelQuietly clears the check and moveMarkerToLevel(0) is ignored.
    m_currentLevel = previousLevel;
    checkLevelQuietly(previousChecked);
    moveMarkerToLevel(previousChecked + 1);
}

// toInt gives 0 for a text that is not a number, and the slider then keeps it within its minimum.
void SensorDPI::levelClicked(int level)
{
    // A selection the device refused was put back; its DPI is not sent.
    if (m_levels.at(level)->isChecked())
        ui->horizontalSliderC->setValue(m_levels.at(level)->text().toInt());
}

void SensorDPI::on_spinBoxA_2_valueChanged(int count)
{
    // Runs first, so the marks follow even a value that is about to be reverted.
    markCountLimits();
    if (writing() && !isDeviceOnline()) {
        // Blocked so the revert does not run this handler again.
        const QSignalBlocker quiet(ui->spinBoxA_2);
        ui->spinBoxA_2->setValue(m_shownCount);
        markCountLimits();
        return;
    }
    // The count is one-based and last is zero-based: a count of 3 gives last 2.
    const int last = count - 1;
    bool countSent = false;
    // During a page refresh, visibility and the swap are left to the page.
    if (g_buttonPageRefreshing == 0) {
        m_pendingLevel = m_currentLevel;
        // For example, with level 5 selected and a new count of 3, level 5 is swapped into level
        // 2.
        if (m_pendingLevel > last && m_pendingLevel < kDpiLevelCount) {
            swapSelectedInto(last);
            // swapDpiLevels was passed the new last level, so the count is not sent again below.
            countSent = writing();
        }
        setLevelCount(last);
    }
    if (writing() && !countSent)
        setDpiLevelCount(u8(count));
    // Positions the buttons, then puts the marker under the current level.
    placeLevelButtons(count);
    moveMarkerToLevel(m_currentLevel + 1);
    // Kept so that an offline revert can return to this count.
    m_shownCount = count;
}

void SensorDPI::on_AddLevelA_2_clicked()
{
    // QSpinBox keeps the value within its range, so a step past the maximum leaves it unchanged
    // and sends no signal.
    ui->spinBoxA_2->setValue(ui->spinBoxA_2->value() + 1);
}

void SensorDPI::on_ReduceLevelA_2_clicked()
{
    ui->spinBoxA_2->setValue(ui->spinBoxA_2->value() - 1);
}

// The selected level is being dropped: it changes places with the new
// last level, on screen and on the device, and stays selected there.
void SensorDPI::swapSelectedInto(int last)
{
    // m_pendingLevel was set by on_spinBoxA_2_valueChanged just before this call.
    const int selected = m_pendingLevel;
    const QString selectedText = m_levels.at(selected)->text();
    m_levels.at(selected)->setText(m_levels.at(last)->text());
    m_levels.at(last)->setText(selectedText);
    moveMarkerToLevel(last + 1);
    // setChecked emits toggled synchronously. m_swapping makes levelToggled skip
    // setCurrentDpiLevel, because swapDpiLevels sends the level.
    m_swapping = true;
    m_levels.at(last)->setChecked(true);
    m_swapping = false;
    m_levelCount = last + 1;
    m_currentLevel = last;
    if (!writing())
        return;
    // Both stored levels are read before the swap is sent, so each one goes into the other's slot.
    const DpiLevel oldSelected = g_flashDataMap.dpiLevels[selected];
    const DpiLevel oldLast = g_flashDataMap.dpiLevels[last];
    swapDpiLevels(oldLast, oldSelected, last, selected, u8(last));
}

// ---- Helpers -------------------------------------------------------------------

QString SensorDPI::levelStyle(const char *picture) const
{
    // m_buttonColor is a bare colour triple; the ")" after it closes rgb(.
    return "QToolButton{border:0px;border-radius:3px;background-position:center;background-repeat:no-repeat;"
           "color: rgb("
           + m_buttonColor + ";);background-image: url(" + m_pictureDir + picture + ");}";
}

int SensorDPI::checkedLevel() const
{
    // When no button is checked, checkedButton() gives null, which is not in the list, so the
    // result is -1.
    return m_levels.indexOf(static_cast<QToolButton *>(m_levelGroup->checkedButton()));
}

// Checks `level` (or none for -1) without running the selection.
void SensorDPI::checkLevelQuietly(int level)
{
    if (level < 0 || level >= kDpiLevelCount) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is dropped for
        // the moment of the uncheck.
        if (QAbstractButton *b = m_levelGroup->checkedButton()) {
            m_levelGroup->setExclusive(false);
            b->setChecked(false);
            m_levelGroup->setExclusive(true);
        }
        return;
    }
    {
        // Only the new button's signals are blocked, so levelToggled does not run for it and the
        // large look is applied by hand below.
        const QSignalBlocker quiet(m_levels.at(level));
        m_levels.at(level)->setChecked(true);
    }
    if (level >= kFirstLargeLevel)
        showLargeLook(level, true);
}

// The device did not take a DPI: the slider and the value box show the
// selected level's DPI again.
void SensorDPI::showLevelDpiAgain()
{
    const int level = checkedLevel();
    // With no level checked, the value box's own value is used again.
    const int dpi = level >= 0 ? m_levels.at(level)->text().toInt() : ui->spinBoxA->value();
    {
        // Blocked so that valueChanged does not send the restored value.
        const QSignalBlocker quiet(ui->horizontalSliderC);
        ui->horizontalSliderC->setValue(dpi);
    }
    setDpiValue(dpi);
}

void SensorDPI::markLimits()
{
    // The marks compare for equality, so they turn on exactly at the bounds of spinBoxA.
    ui->AddLevelA->setForbidden(ui->spinBoxA->value() == ui->spinBoxA->maximum());
    ui->ReduceLevelA->setForbidden(ui->spinBoxA->value() == ui->spinBoxA->minimum());
}

void SensorDPI::markCountLimits()
{
    ui->AddLevelA_2->setForbidden(ui->spinBoxA_2->value() == ui->spinBoxA_2->maximum());
    ui->ReduceLevelA_2->setForbidden(ui->spinBoxA_2->value() == ui->spinBoxA_2->minimum());
}

void SensorDPI::placeLevelButtons(int count)
{
    // x of the small level buttons for one to five levels in use; with
    // more the buttons keep their places.
    static const QVector<QVector<int>> kPlaces = {
        {230}, {130, 330}, {130, 230, 330}, {90, 170, 250, 330}, {80, 155, 230, 305, 380}};
    // Counts above five, or below one, return and leave the buttons where they are.
    if (count < 1 || count > kPlaces.size())
        return;
    // For example, a count of 3 places levels 0 to 2 at x 130, 230 and 330, all at y 75.
    const QVector<int> &xs = kPlaces.at(count - 1);
    for (int i = 0; i < xs.size(); ++i)
        m_levels.at(i)->move(xs.at(i), 75);
}

// The large level buttons show the larger picture while checked; the first
// of them also grows around its centre.
void SensorDPI::showLargeLook(int level, bool checked)
{
    QToolButton *button = m_levels.at(level);
    button->setStyleSheet(levelStyle(checked ? "MaxA.png" : "MinA.png"));
    // The purple button moves up and left by 7 px and takes the size 68 × 70; unchecked, it
    // returns to the geometry taken at construction.
    if (button == ui->PurpleButton)
        button->setGeometry(checked ? QRect(m_purpleGeometry.topLeft() - QPoint(7, 7), QSize(68, 70))
                                    : m_purpleGeometry);
}
