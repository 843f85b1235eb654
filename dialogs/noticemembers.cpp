// The members of the notice family. Everything that tells one notice from
// another is in this table; the behaviour is NoticeDialog's.

#include "devicestate.h"
#include "mouseoffline.h"
#include "postmsg.h"
#include "leftbuttononly.h"
#include "samemacro.h"
#include "groupmaxthree.h"
#include "keynumberlimit.h"
#include "inportfail.h"
#include "updatewarning.h"
#include "lessthree.h"
#include "containreset.h"
#include "deleteconfirm.h"
#include "questiondialogb.h"
#include "makemacro.h"
#include "findnewver.h"
#include "lesstensecond.h"
#include "ui_MouseOffLine.h"
#include "ui_LeftButtonOnly.h"
#include "ui_SameMacro.h"
#include "ui_GroupMaxThree.h"
#include "ui_KeyNumberLimit.h"
#include "ui_InportFail.h"
#include "ui_UpDateWarning.h"
#include "ui_LessThree.h"
#include "ui_ContainReset.h"
#include "ui_DeleteConfirm.h"
#include "ui_QuestiondialogB.h"
#include "ui_MakeMacro.h"
#include "ui_FindNewVer.h"
#include "ui_LessTenSecond.h"

namespace {
// A NoticeText is a language table and an entry index in it. kNone names no table.
constexpr NoticeText kNone = {nullptr, 0};
constexpr NoticeText kOk = {&g_langQuestion, 2};   // "NewHong" of page Question
// The label choice names no variable here, unlike the MouseOffLine and InportFail rows, which each
// name a variable and two numbers.
constexpr NoticeChoice kAlways = {nullptr, 0, 0};

// frame, label text, label choice, OK caption, check box caption, OK picture,
// follow SigAllLanguage, follow SigSetStyle, styled at start,
// close on SigCloseOffOnline, Return presses OK
constexpr NoticeTraits kMouseOffLine = {"MouseOffLineA", {&g_langMouseOffLine, 0}, {&g_offlineNoticeReason, 0, kOfflineReasonCount}, kOk, kNone, "ConFirm",
    true, false, true, true, false};
// LeftButtonOnly and LessTenSecond read the same language table, LessTenSecond taking its entry 1.
constexpr NoticeTraits kLeftButtonOnly = {"ButtonOnly", {&g_langButtonOnly, 0}, kAlways, kOk, kNone, "Confirm",
    true, true, true, false, false};
constexpr NoticeTraits kSameMacro = {"SameMacroA", {&g_langSameMacro, 0}, kAlways, kOk, kNone, "Confirm",
    true, true, true, false, false};
constexpr NoticeTraits kGroupMaxThree = {"MaxThree", {&g_langMaxThree, 0}, kAlways, kOk, kNone, "Confirm",
    true, true, true, false, false};
constexpr NoticeTraits kKeyNumberLimit = {"LimitA", {&g_langLimit, 0}, kAlways, kOk, kNone, "Confirm",
    true, true, true, false, false};
constexpr NoticeTraits kInportFail = {"InportFailA", {&g_langInportFail, 0}, {&g_importResult, 1, 2}, kOk, kNone, "Confirm",
    true, true, true, false, false};
// This notice has no label text in its row, so its setText is the only place the label gets words.
constexpr NoticeTraits kUpDateWarning = {"WarningFrame", {nullptr, 0}, kAlways, kOk, kNone, "Confirm",
    true, true, true, false, true};
constexpr NoticeTraits kLessThree = {"LessThreeframe", {&g_langLessThree, 0}, kAlways, kOk, kNone, "Confirm",
    true, true, true, false, false};
// The OK caption comes from g_langDialogChange entry 4 instead of kOk, and Return presses OK.
constexpr NoticeTraits kContainReset = {"ContainResetA", {&g_langContainReset, 0}, kAlways, {&g_langDialogChange, 4}, kNone, "Confirm",
    true, true, true, false, true};
constexpr NoticeTraits kDeleteConfirm = {"DeleteConfirmA", {&g_langDeleteConfirm, 0}, kAlways, kOk, kNone, "Confirm",
    true, true, true, false, false};
// This notice derives from NoticeDialog directly and has no OK caption. It neither follows
// SigSetStyle nor is styled at start, the only row with both off.
constexpr NoticeTraits kQuestiondialogB = {"QuestionB", {&g_langQuestionB, 0}, kAlways, kNone, kNone, "Confirm",
    true, false, false, false, false};
constexpr NoticeTraits kMakeMacro = {"MakeMacroA", {&g_langMakeMacro, 0}, kAlways, kOk, kNone, "Confirm",
    true, true, true, false, false};
// This notice reuses the frame name of kSameMacro. It is the only row with a check box caption,
// entry 1 of the table its label text also uses.
constexpr NoticeTraits kFindNewVer = {"SameMacroA", {&g_langNewVer, 0}, kAlways, kOk, {&g_langNewVer, 1}, "Confirm",
    true, true, true, false, false};
constexpr NoticeTraits kLessTenSecond = {"LessTenSecondA", {&g_langButtonOnly, 1}, kAlways, kOk, kNone, "Confirm",
    true, true, true, false, false};
} // namespace

MouseOffLine::MouseOffLine(QWidget *parent)
    : OneButtonNotice(kMouseOffLine, parent), ui(new Ui::MouseOffLine)
{
    // setupUi runs before build(), so the widgets that build() finds by the names in the traits
    // already exist.
    ui->setupUi(this);
    build();
    // Words about a device that answers stay until the user has read them:
    // its answering says nothing about them.
    if (offlineReasonDeviceAnswers(g_offlineNoticeReason))
        disconnect(PostMsg::instance(), &PostMsg::SigCloseOffOnline, this, nullptr);
}

// Defined here, where the generated Ui class is a complete type, so the ui member can be
// destroyed.
MouseOffLine::~MouseOffLine() = default;

LeftButtonOnly::LeftButtonOnly(QWidget *parent)
    : OneButtonNotice(kLeftButtonOnly, parent), ui(new Ui::LeftButtonOnly)
{
    ui->setupUi(this);
    build();
}

LeftButtonOnly::~LeftButtonOnly() = default;

SameMacro::SameMacro(QWidget *parent)
    : OneButtonNotice(kSameMacro, parent), ui(new Ui::SameMacro)
{
    ui->setupUi(this);
    build();
}

SameMacro::~SameMacro() = default;

GroupMaxThree::GroupMaxThree(QWidget *parent)
    : OneButtonNotice(kGroupMaxThree, parent), ui(new Ui::GroupMaxThree)
{
    ui->setupUi(this);
    build();
}

GroupMaxThree::~GroupMaxThree() = default;

KeyNumberLimit::KeyNumberLimit(QWidget *parent)
    : OneButtonNotice(kKeyNumberLimit, parent), ui(new Ui::KeyNumberLimit)
{
    ui->setupUi(this);
    build();
}

KeyNumberLimit::~KeyNumberLimit() = default;

InportFail::InportFail(QWidget *parent)
    : OneButtonNotice(kInportFail, parent), ui(new Ui::InportFail)
{
    ui->setupUi(this);
    build();
}

InportFail::~InportFail() = default;

UpDateWarning::UpDateWarning(QWidget *parent)
    : OneButtonNotice(kUpDateWarning, parent), ui(new Ui::UpDateWarning)
{
    ui->setupUi(this);
    build();
}

UpDateWarning::~UpDateWarning() = default;

void UpDateWarning::setText(QString text)
{
    // Replaces whatever text the label holds with the given text.
    ui->label->setText(text);
}

LessThree::LessThree(QWidget *parent)
    : OneButtonNotice(kLessThree, parent), ui(new Ui::LessThree)
{
    ui->setupUi(this);
    build();
}

LessThree::~LessThree() = default;

void LessThree::setText(QString text)
{
    ui->label->setText(text);
}

ContainReset::ContainReset(QWidget *parent)
    : TwoButtonNotice(kContainReset, parent), ui(new Ui::ContainReset)
{
    ui->setupUi(this);
    // The accepted member is bound before build(), so it is in place before build() applies the
    // traits.
    bindResult(&accepted);
    build();
}

ContainReset::~ContainReset() = default;

void ContainReset::setText(QString text)
{
    ui->label->setText(text);
}

DeleteConfirm::DeleteConfirm(QWidget *parent)
    : OneButtonNotice(kDeleteConfirm, parent), ui(new Ui::DeleteConfirm)
{
    ui->setupUi(this);
    // This notice binds a result too, although it is a one-button notice.
    bindResult(&accepted);
    build();
}

DeleteConfirm::~DeleteConfirm() = default;

QuestiondialogB::QuestiondialogB(QWidget *parent)
    : NoticeDialog(kQuestiondialogB, parent), ui(new Ui::QuestiondialogB)
{
    ui->setupUi(this);
    build();
}

QuestiondialogB::~QuestiondialogB() = default;

MakeMacro::MakeMacro(QWidget *parent)
    : OneButtonNotice(kMakeMacro, parent), ui(new Ui::MakeMacro)
{
    ui->setupUi(this);
    build();
}

MakeMacro::~MakeMacro() = default;

FindNewVer::FindNewVer(QWidget *parent)
    : OneButtonNotice(kFindNewVer, parent), ui(new Ui::FindNewVer)
{
    ui->setupUi(this);
    build();
}

FindNewVer::~FindNewVer() = default;

LessTenSecond::LessTenSecond(QWidget *parent)
    : OneButtonNotice(kLessTenSecond, parent), ui(new Ui::LessTenSecond)
{
    ui->setupUi(this);
    build();
}

LessTenSecond::~LessTenSecond() = default;
