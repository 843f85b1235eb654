/*
 * Keeps the debounce box in step with the mouse: each item's index is both its shown number of
 * milliseconds and the value written. A change the page may not write, or that the device refuses,
 * puts the box back on the last written index. A written time of 7 or less opens a notice over the
 * page, unless the button page is refreshing.
 */
#include "debouncetime.h"
#include "ui_DebounceTime.h"

#include "devicesetters.h"
#include "devicestate.h"
#include "dialogplacement.h"
#include "globals.h"
#include "lessthree.h"
#include "sensorstyle.h"

#include <QSignalBlocker>

namespace {
// Times up to this one warn.
constexpr int kLastWarnedMs = 7;
} // namespace

DebounceTime::DebounceTime(QWidget *parent) : QFrame(parent), ui(new Ui::DebounceTime)
{
    ui->setupUi(this);
    m_pictureDir = programDir() + "/Picture/Buttoninterface/";
    styleOptionComboBox(ui->Debunce, m_pictureDir);
    // Until the first successful write, a refused change falls back to the form's initial choice.
    m_shownIndex = ui->Debunce->currentIndex();
}

DebounceTime::~DebounceTime()
{
    delete ui;
}

void DebounceTime::setItemText(int index, QString unit)
{
    ui->Debunce->setItemText(index, QString::number(index) + unit);
}

void DebounceTime::on_Debunce_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    if (!pageMayWrite() || !setDebounceTime(u8(index))) {
        // Not written: the box keeps showing what the mouse holds.
        const QSignalBlocker quiet(ui->Debunce);
        // The blocker keeps this restore from re-entering the slot and writing the old value
        // again.
        ui->Debunce->setCurrentIndex(m_shownIndex);
        return;
    }
    m_shownIndex = index;
    // For example, if index 5 is written, 5 is at most 7, so the notice opens; during a page
    // refresh it stays hidden.
    if (index <= kLastWarnedMs && g_buttonPageRefreshing == 0) {
        LessThree notice(nullptr);
        placeOverPage(&notice, this, -409, -202);
        notice.exec();
    }
}
