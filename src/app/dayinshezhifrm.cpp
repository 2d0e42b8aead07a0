/*
 * The dialog for the shop and receipt settings: shop name, scrolling text, background picture,
 * paper width, receipt tail, preview choice, copy count and cash drawer port. Each show that the
 * program itself makes centres the dialog and fills it from readShopSettings. Save checks the name
 * and the copy count, then writes everything through saveShopSettings on DM1's connection. The
 * browse button writes only the background setting, at once, and emits backgroundChosen. The test
 * print uses the width chosen on screen. An event filter on the five text fields makes Enter move
 * focus, and in the copies field it lets only digits and a dot through as typed characters.
 */
#include "app/dayinshezhifrm.h"

#include "app/shopsettings.h"
#include "data/dm1frm.h"
#include "common/dialogs.h"
#include "common/placement.h"
#include "common/printreceipt.h"
#include "common/inifile.h"
#include "common/sql.h"
#include "reports/dayinshezhitest.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace salon;

namespace {

// These are index-aligned with kWidthCaptions, the button ids, and the widths table in printTest.
// Index 1 is the stored text "76".
const char *const kWidthValues[3] = {"58", "76", "120"};
const QString kWidthCaptions[3] = {QStringLiteral("58 毫米"), QStringLiteral("76 毫米"), QStringLiteral("120 毫米")};

// This is the settings key that chooseBackground writes on its own, apart from Save.
const QString kBackground = QStringLiteral("背景");

// Keeps a multi-line field at its length limit, also for pasted text.
void limitLength(QPlainTextEdit *memo, int max)
{
    // When the text runs over max, it is cut to its first max characters and the cursor goes back
    // to where it was, capped at max. For example, with max 250, a paste that makes 260 characters
    // with the cursor at 255 leaves 250 characters with the cursor at 250. setPlainText fires
    // textChanged again, and that second pass returns at once because the size is now within max.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, max] {
        const QString t = memo->toPlainText();
        if (t.size() <= max)
            return;
        QTextCursor c = memo->textCursor();
        const int pos = qMin(c.position(), max);
        memo->setPlainText(t.left(max));
        c = memo->textCursor();
        c.setPosition(pos);
        memo->setTextCursor(c);
    });
}

// Both the main Return key and the keypad Enter count.
bool isEnter(QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

Tdayinshezhi::Tdayinshezhi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dayinshezhi"));
    setWindowTitle(QStringLiteral("小票打印及店铺名称设置"));
    // The frame gets only the title, the minimise box and the close box: no maximise box and no
    // help box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Shop: name, scrolling text, background picture.
    auto *shopBox = new QGroupBox(this);
    auto *shopGrid = new QGridLayout(shopBox);
    shopNameEdit = new QLineEdit(shopBox);
    shopNameEdit->setObjectName(QStringLiteral("Edit1"));
    sloganEdit = new QPlainTextEdit(shopBox);
    sloganEdit->setObjectName(QStringLiteral("Memo1"));
    sloganEdit->setFixedHeight(54);
    limitLength(sloganEdit, 250);
    backgroundEdit = new QLineEdit(shopBox);
    backgroundEdit->setObjectName(QStringLiteral("Edit4"));
    browseButton = new QPushButton(QStringLiteral("..."), shopBox);
    browseButton->setObjectName(QStringLiteral("Button1"));
    browseButton->setFixedWidth(32);
    shopGrid->addWidget(new QLabel(QStringLiteral("店铺名称"), shopBox), 0, 0);
    shopGrid->addWidget(shopNameEdit, 0, 1, 1, 2);
    shopGrid->addWidget(new QLabel(QStringLiteral("滚动字幕"), shopBox), 1, 0, Qt::AlignTop);
    shopGrid->addWidget(sloganEdit, 1, 1, 1, 2);
    shopGrid->addWidget(new QLabel(QStringLiteral("背景图片"), shopBox), 2, 0);
    shopGrid->addWidget(backgroundEdit, 2, 1);
    shopGrid->addWidget(browseButton, 2, 2);

    // Receipt details.
    auto *receiptBox = new QGroupBox(QStringLiteral("小票详细信息"), this);
    auto *receiptLayout = new QVBoxLayout(receiptBox);
    widthChoice = new QGroupBox(QStringLiteral("请选择您使用的打印纸张的宽度"), receiptBox);
    widthChoice->setObjectName(QStringLiteral("RadioGroup1"));
    auto *widthRow = new QHBoxLayout(widthChoice);
    auto *widthGroup = new QButtonGroup(widthChoice);
    for (int i = 0; i < 3; ++i) {
        widthButtons[i] = new QRadioButton(kWidthCaptions[i], widthChoice);
        // The button id equals the index into kWidthValues.
        widthGroup->addButton(widthButtons[i], i);
        widthRow->addWidget(widthButtons[i]);
    }
    tailEdit = new QPlainTextEdit(receiptBox);
    tailEdit->setObjectName(QStringLiteral("Memo2"));
    tailEdit->setFixedHeight(54);
    limitLength(tailEdit, 255);
    previewChoice = new QGroupBox(QStringLiteral("打印是否预览"), receiptBox);
    previewChoice->setObjectName(QStringLiteral("RadioGroup2"));
    auto *previewRow = new QHBoxLayout(previewChoice);
    auto *previewGroup = new QButtonGroup(previewChoice);
    previewFirstButton = new QRadioButton(QStringLiteral("预览后打印"), previewChoice);
    printDirectlyButton = new QRadioButton(QStringLiteral("不预览直接打印"), previewChoice);
    previewGroup->addButton(previewFirstButton, 0);
    previewGroup->addButton(printDirectlyButton, 1);
    previewRow->addWidget(previewFirstButton);
    previewRow->addWidget(printDirectlyButton);
    copiesEdit = new QLineEdit(receiptBox);
    copiesEdit->setObjectName(QStringLiteral("Edit2"));
    copiesEdit->setFixedWidth(60);
    // Text that an input method commits does not arrive as KeyPress, so with input methods on it
    // would get past the digit filter in eventFilter.
    copiesEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto *tailRow = new QHBoxLayout;
    auto *tailLabel = new QLabel(QStringLiteral("小票尾"), receiptBox);
    tailLabel->setAlignment(Qt::AlignTop);
    tailRow->addWidget(tailLabel);
    tailRow->addWidget(tailEdit);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel(QStringLiteral("小票同时打印"), receiptBox));
    copiesRow->addWidget(copiesEdit);
    copiesRow->addWidget(new QLabel(QStringLiteral("份"), receiptBox));
    copiesRow->addStretch();
    receiptLayout->addWidget(widthChoice);
    receiptLayout->addLayout(tailRow);
    receiptLayout->addWidget(previewChoice);
    receiptLayout->addLayout(copiesRow);

    // Cash drawer port.
    auto *drawerBox = new QGroupBox(QStringLiteral("小票打印机控制钱箱设置"), this);
    auto *drawerRow = new QHBoxLayout(drawerBox);
    portBox = new QComboBox(drawerBox);
    portBox->setObjectName(QStringLiteral("ComboBox1"));
    // The port can be typed as well as chosen. NoInsert keeps typed text out of the list, and
    // currentText still returns it for saving.
    portBox->setEditable(true);
    portBox->setInsertPolicy(QComboBox::NoInsert);
    portBox->setMinimumWidth(120);
    drawerRow->addWidget(new QLabel(QStringLiteral("控制钱箱的小票打印机端口"), drawerBox));
    drawerRow->addWidget(portBox);
    drawerRow->addStretch();

    auto *notesBox = new QGroupBox(QStringLiteral("说明"), this);
    auto *notesLayout = new QVBoxLayout(notesBox);
    notesText = new QPlainTextEdit(notesBox);
    notesText->setObjectName(QStringLiteral("Memo3"));
    notesText->setReadOnly(true);
    // Tab and clicks skip the read-only notes.
    notesText->setFocusPolicy(Qt::NoFocus);
    notesText->setPlainText(QStringLiteral(
        "1、店铺名称将打印在小票上。\n"
        "2、要打印小票，请安装热敏或针式小票打印机的驱动程序，并将其设为默认打印机，然后选择打印纸张的宽度，"
        "输入小票尾和打印份数后保存。\n"
        "3、保存后可点击“小票打印测试”，查看打印机是否工作正常。\n"
        "4、要自动打开钱箱，请使用并口小票打印机并将钱箱连接到该打印机上，在此选择该打印机的端口后保存。"));
    notesText->setFixedHeight(120);
    notesLayout->addWidget(notesText);

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    testPrintButton = new QPushButton(QStringLiteral("小票打印测试"), this);
    testPrintButton->setObjectName(QStringLiteral("BitBtn3"));
    closeButton = new QPushButton(QStringLiteral("退出"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {saveButton, testPrintButton, closeButton}) {
        // Enter moves between fields here; it never presses a button by itself.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(shopBox);
    layout->addWidget(receiptBox);
    layout->addWidget(drawerBox);
    layout->addWidget(notesBox);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    // All five fields go through eventFilter, for the Enter handling and, in the copies field, the
    // key filter.
    for (QWidget *w : {static_cast<QWidget *>(shopNameEdit), static_cast<QWidget *>(sloganEdit), static_cast<QWidget *>(backgroundEdit),
                       static_cast<QWidget *>(tailEdit), static_cast<QWidget *>(copiesEdit)})
        w->installEventFilter(this);

    connect(saveButton, &QPushButton::clicked, this, &Tdayinshezhi::saveSettings);
    connect(testPrintButton, &QPushButton::clicked, this, &Tdayinshezhi::printTest);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(browseButton, &QPushButton::clicked, this, &Tdayinshezhi::chooseBackground);
}

// Returns -1 when no button is checked, which can happen only before loadSettings has run. Callers
// clamp -1 to 0, the 58 mm entry.
int Tdayinshezhi::widthIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (widthButtons[i]->isChecked())
            return i;
    return -1;
}

// The buttons share an exclusive QButtonGroup, so checking one unchecks the others.
void Tdayinshezhi::setWidthIndex(int i) { widthButtons[i]->setChecked(true); }

// Returns 0, preview first, unless direct printing is checked, and also when neither button is
// checked.
int Tdayinshezhi::previewIndex() const { return printDirectlyButton->isChecked() ? 1 : 0; }

void Tdayinshezhi::setPreviewIndex(int i) { (i == 1 ? printDirectlyButton : previewFirstButton)->setChecked(true); }

// A spontaneous show, such as one coming from the window system, skips the reload, so edits that
// were typed but not saved stay.
void Tdayinshezhi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    salon::centreOnDesktop(this);
    loadSettings();
}

// The port list is rebuilt on every load so that repeated shows do not add the entries twice.
// setEditText then shows the saved port even when it is not one of those entries.
void Tdayinshezhi::loadSettings()
{
    portBox->clear();
    portBox->addItems({QStringLiteral("无"), QStringLiteral("lpt1"), QStringLiteral("lpt2"), QStringLiteral("lpt3"),
                         QStringLiteral("lpt4")});
    const ShopSettings s = readShopSettings();
    shopNameEdit->setText(s.shopName);
    sloganEdit->setPlainText(s.slogan);
    tailEdit->setPlainText(s.tail);
    backgroundEdit->setText(s.background);
    copiesEdit->setText(s.copies);
    portBox->setEditText(s.port);

    // A width that matches none of the three values falls back to 76 mm.
    setWidthIndex(1);
    for (int i = 0; i < 3; ++i)
        if (s.width == QLatin1String(kWidthValues[i]))
            setWidthIndex(i);

    // Only the exact text "否" selects direct printing; any other value, including an empty one,
    // selects preview first.
    setPreviewIndex(0);
    if (s.preview == QStringLiteral("否"))
        setPreviewIndex(1);

    shopNameEdit->setFocus();
}

bool Tdayinshezhi::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    if (isEnter(k)) {
        // In the two text boxes Ctrl+Enter or Shift+Enter starts a new line; Enter moves on.
        if ((o == sloganEdit || o == tailEdit) && (k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            static_cast<QPlainTextEdit *>(o)->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        // Focus moves through shop name, scrolling text, background and the checked width button,
        // and from the tail through the copies field to Save. Save only gets focus: it is never
        // pressed, because no button is the default.
        if (o == shopNameEdit)
            sloganEdit->setFocus();
        else if (o == sloganEdit)
            backgroundEdit->setFocus();
        else if (o == backgroundEdit)
            widthButtons[qMax(0, widthIndex())]->setFocus();
        else if (o == tailEdit)
            copiesEdit->setFocus();
        else if (o == copiesEdit)
            saveButton->setFocus();
        else
            return QDialog::eventFilter(o, e);
        // Consuming the key stops the text box from adding a line and stops the dialog from acting
        // on Enter.
        return true;
    }
    // Control keys such as Backspace and the arrows carry empty or non-printable text, so they
    // pass. Only printable characters other than digits and the dot are swallowed.
    if (o == copiesEdit) {
        const QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint()) {
            const QChar c = t.at(0);
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')))
                return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tdayinshezhi::saveSettings()
{
    if (shopNameEdit->text().isEmpty()) {
        error(this, QStringLiteral("店铺名称不能为空！"));
        shopNameEdit->setFocus();
        return;
    }
    // An empty field is saved as one copy.
    if (copiesEdit->text().isEmpty())
        copiesEdit->setText(QStringLiteral("1"));
    // The receipts print this many copies: a whole number, and not an endless roll.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    // toInt gives 0 for text that is not a number, but such text has already failed the pattern.
    const int copies = copiesEdit->text().toInt();
    if (!digits.match(copiesEdit->text()).hasMatch() || copies > 99) {
        error(this, QStringLiteral("打印份数必须是0到99之间的整数！"));
        copiesEdit->setFocus();
        copiesEdit->selectAll();
        return;
    }
    // The number is written back so that leading zeros are dropped from both the field and the
    // saved value.
    copiesEdit->setText(QString::number(copies));

    ShopSettings s;
    s.shopName = shopNameEdit->text();
    s.slogan = sloganEdit->toPlainText();
    s.background = backgroundEdit->text();
    s.tail = tailEdit->toPlainText();
    s.copies = copiesEdit->text();
    s.port = portBox->currentText();
    s.width = QLatin1String(kWidthValues[qMax(0, widthIndex())]);
    // The stored texts "否" and "是" are the ones that loadSettings tests for.
    s.preview = previewIndex() == 1 ? QStringLiteral("否") : QStringLiteral("是");
    if (!saveShopSettings(DM1->db(), s)) {
        error(this, QStringLiteral("保存失败！"));
        return;
    }
    info(this, QStringLiteral("保存成功,修改后的软件界面效果重新启动软件后体现！"));
}

void Tdayinshezhi::chooseBackground()
{
    // The file dialog starts in the folder of the current picture, or in its default folder when
    // the field is empty.
    const QString dir = backgroundEdit->text().isEmpty() ? QString() : QFileInfo(backgroundEdit->text()).absolutePath();
    const QString chosen = dialogs().openFileName(this, QStringLiteral("打开"), dir, QString());
    if (!chosen.isEmpty())
        backgroundEdit->setText(chosen);
    // This runs even when the dialog is cancelled, so the field's current text is always written
    // and then announced through backgroundChosen.
    if (!writeSetting(kBackground, backgroundEdit->text()))
        error(this, QStringLiteral("保存失败！"));
    emit backgroundChosen(backgroundEdit->text());
}

void Tdayinshezhi::printTest()
{
    // The width chosen in the dialog, not the saved one; the shop name as typed.
    static const ReceiptWidth widths[3] = {ReceiptWidth::W58, ReceiptWidth::W76, ReceiptWidth::W120};
    // The widths table is index-aligned with the width buttons, and an unchecked set is clamped to
    // 58 mm.
    showTestPrint(this, widths[qMax(0, widthIndex())], shopNameEdit->text());
}
