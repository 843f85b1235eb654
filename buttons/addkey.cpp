/*
 * A dialog that captures a single key through a keyboard hook and shows that key's macro name in a
 * line edit. Typed characters are removed again. The hook reports each press, repeat and release
 * to UpdateCapslockTip, which stores the name in m_keyName. Each of the three buttons removes the
 * hook before closing, and m_accepted records whether the key was confirmed.
 */
#include "addkey.h"

#include "keyboardhook.h"
#include "ui_addKey.h"

#include <QLineEdit>

namespace {

constexpr NoticeTraits kAddKey = {"addKeyA", {&g_langAddKey, 0}, {nullptr, 0, 0}, {&g_langQuestion, 2}, {nullptr, 0},
                                  "Confirm", true, true, true, false, false};
} // namespace

addKey::addKey(QWidget *parent) : KeyEntryDialog(kAddKey, parent), ui(new Ui::addKey), m_keyboardHook(new AddKeyHook)
{
    ui->setupUi(this);
    adoptHook(m_keyboardHook);
    m_keyboardHook->InstallAddKeyHook();
    // The hook calls back into this dialog through the global g_addKeyHookCallback, which is bound
    // only after the hook is installed.
    g_addKeyHookCallback = bindKeyHookCallback(this, &addKey::UpdateCapslockTip);
    build();
    keepKeysOn(ui->lineEdit);
    ui->lineEdit->setFocus(Qt::ActiveWindowFocusReason);
}

addKey::~addKey() = default;

void addKey::SlotSetStyle(int index)
{
    NoticeDialog::SlotSetStyle(index);
    ui->lineEdit->setStyleSheet("QLineEdit{color: rgb(" + themeRgbTriple(g_themeLinEditColor) + ";);}");
}

void addKey::UpdateCapslockTip(int keyCode, bool, bool)
{
    // The press, every repeat and the release each name the key again.
    const QString name = virtualKeyMacroName(keyCode);
    // setText emits textChanged synchronously. The flag tells on_lineEdit_textChanged that this
    // change comes from the dialog, so it must not clear the text.
    m_settingText = true;
    ui->lineEdit->setText(name);
    m_settingText = false;
    m_keyName = name;
}

void addKey::on_lineEdit_textChanged(const QString &)
{
    // Only names the dialog sets stay: a typed character is taken out again.
    if (!m_settingText)
        ui->lineEdit->clear();
}

void addKey::on_NewHong_clicked()
{
    m_accepted = true;
    // The hook is removed before accept(), so no key can reach the dialog once it is closing.
    m_keyboardHook->RemoveAddKeyHook();
    accept();
}

void addKey::on_CloseButton_clicked()
{
    m_accepted = false;
    m_keyboardHook->RemoveAddKeyHook();
    reject();
}

void addKey::on_NewHong_2_clicked()
{
    on_CloseButton_clicked();
}
