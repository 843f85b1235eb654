/*
 * Turns each of the seven rate buttons' clicks into an option index and hands it to the shared
 * row. The row's write sends that index's code from kReportRateCodes. Only a write that reached
 * the device posts the hide-model message, which is 1 for index 4 (2000 Hz) and above and 0 below.
 */
#include "rateselector.h"

#include "devicesetters.h"
#include "devicestate.h"
#include "optionrow.h"
#include "postmsg.h"
#include "sensorcodes.h"

namespace {
constexpr int kFirstHighRate = 4;   // 2000 Hz
}

RateSelector::RateSelector(QWidget *parent) : QFrame(parent) {}

RateSelector::~RateSelector() = default;

void RateSelector::showNone()
{
    m_row->showNone();
}

void RateSelector::chooseRate(int index, bool checked)
{
    // A click that leaves its button unchecked writes nothing.
    if (!checked)
        return;
    const bool written =
        m_row->choose(index, pageMayWrite(), [index] { return setReportRate(u8(kReportRateCodes[index])); });
    // For example, 4000 Hz is index 5, so 1 is posted; 1000 Hz is index 3, so 0 is posted.
    if (written)
        PostMsg::instance()->postHideModel(index >= kFirstHighRate ? 1 : 0);
}

void RateSelector::on_Button125HZ_clicked(bool checked)
{
    chooseRate(0, checked);
}

void RateSelector::on_Button250HZ_clicked(bool checked)
{
    chooseRate(1, checked);
}

void RateSelector::on_Button500HZ_clicked(bool checked)
{
    chooseRate(2, checked);
}

void RateSelector::on_Button1000HZ_clicked(bool checked)
{
    chooseRate(3, checked);
}

void RateSelector::on_Button2000HZ_clicked(bool checked)
{
    chooseRate(4, checked);
}

void RateSelector::on_Button4000HZ_clicked(bool checked)
{
    chooseRate(5, checked);
}

void RateSelector::on_Button8000HZ_clicked(bool checked)
{
    chooseRate(6, checked);
}
