#include "app/dayinshezhifrm.h"

#include "app/dm1frm.h"
#include "app/mainfrm.h"
#include "common/dialogs.h"
#include "common/placement.h"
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
#include <QSaveFile>
#include <QVBoxLayout>

using namespace salon;

namespace {

const char *const kWidthValues[3] = {"58", "76", "120"};
const QString kWidthCaptions[3] = {QStringLiteral("58 毫米"), QStringLiteral("76 毫米"), QStringLiteral("120 毫米")};

const QString kShop = QStringLiteral("店铺名称");
const QString kSlogan = QStringLiteral("广告语");
const QString kBackground = QStringLiteral("背景");
const QString kTail = QStringLiteral("小票尾");
const QString kCopies = QStringLiteral("份数");
const QString kPort = QStringLiteral("打印端口");
const QString kWidth = QStringLiteral("宽度");
const QString kPreview = QStringLiteral("预览");

// Keeps a multi-line field at its length limit, also for pasted text.
void limitLength(QPlainTextEdit *memo, int max)
{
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

bool isEnter(QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

ShopSettings readShopSettings()
{
    ShopSettings s;
    s.shopName = readSetting(kShop, QString());
    s.slogan = readSetting(kSlogan, QString());
    s.background = readSetting(kBackground, QString());
    s.tail = readSetting(kTail, QString());
    s.copies = readSetting(kCopies, QStringLiteral("1"));
    s.port = readSetting(kPort, QStringLiteral("lpt1"));
    s.width = readSetting(kWidth, QStringLiteral("76"));
    s.preview = readSetting(kPreview, QStringLiteral("是"));
    return s;
}

bool saveShopSettings(const QSqlDatabase &db, const ShopSettings &s, QString *why)
{
    const QString path = settingsPath();
    const bool existed = QFile::exists(path);
    QByteArray before;
    if (existed) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (why)
                *why = f.errorString();
            return false;
        }
        before = f.readAll();
    }
    if (!writeSettings({{kShop, s.shopName},
                        {kSlogan, s.slogan},
                        {kBackground, s.background},
                        {kTail, s.tail},
                        {kCopies, s.copies},
                        {kPort, s.port},
                        {kWidth, s.width},
                        {kPreview, s.preview}})) {
        if (why)
            *why = QStringLiteral("cannot write ") + path;
        return false;
    }
    try {
        Transaction t(db);
        QSqlQuery q = run(db, QStringLiteral("update 小票 set 店铺=?,票尾=?"), {s.shopName, s.tail});
        // The receipts read the one row; a table left without it gets it back.
        if (q.numRowsAffected() == 0)
            run(db, QStringLiteral("insert into 小票(店铺,票尾) values (?,?)"), {s.shopName, s.tail});
        t.commit();
    } catch (const SqlError &e) {
        if (existed) {
            QSaveFile f(path);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(before);
                f.commit();
            }
        } else {
            QFile::remove(path);
        }
        if (why)
            *why = e.text();
        return false;
    }
    return true;
}

Tdayinshezhi::Tdayinshezhi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dayinshezhi"));
    setWindowTitle(QStringLiteral("小票打印及店铺名称设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Shop: name, scrolling text, background picture.
    auto *shopBox = new QGroupBox(this);
    auto *shopGrid = new QGridLayout(shopBox);
    Edit1 = new QLineEdit(shopBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Memo1 = new QPlainTextEdit(shopBox);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(54);
    limitLength(Memo1, 250);
    Edit4 = new QLineEdit(shopBox);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Button1 = new QPushButton(QStringLiteral("..."), shopBox);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(32);
    shopGrid->addWidget(new QLabel(QStringLiteral("店铺名称"), shopBox), 0, 0);
    shopGrid->addWidget(Edit1, 0, 1, 1, 2);
    shopGrid->addWidget(new QLabel(QStringLiteral("滚动字幕"), shopBox), 1, 0, Qt::AlignTop);
    shopGrid->addWidget(Memo1, 1, 1, 1, 2);
    shopGrid->addWidget(new QLabel(QStringLiteral("背景图片"), shopBox), 2, 0);
    shopGrid->addWidget(Edit4, 2, 1);
    shopGrid->addWidget(Button1, 2, 2);

    // Receipt details.
    auto *receiptBox = new QGroupBox(QStringLiteral("小票详细信息"), this);
    auto *receiptLayout = new QVBoxLayout(receiptBox);
    RadioGroup1 = new QGroupBox(QStringLiteral("请选择您使用的打印纸张的宽度"), receiptBox);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *widthRow = new QHBoxLayout(RadioGroup1);
    auto *widthGroup = new QButtonGroup(RadioGroup1);
    for (int i = 0; i < 3; ++i) {
        RadioGroup1Items[i] = new QRadioButton(kWidthCaptions[i], RadioGroup1);
        widthGroup->addButton(RadioGroup1Items[i], i);
        widthRow->addWidget(RadioGroup1Items[i]);
    }
    Memo2 = new QPlainTextEdit(receiptBox);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setFixedHeight(54);
    limitLength(Memo2, 255);
    RadioGroup2 = new QGroupBox(QStringLiteral("打印是否预览"), receiptBox);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    auto *previewRow = new QHBoxLayout(RadioGroup2);
    auto *previewGroup = new QButtonGroup(RadioGroup2);
    RadioGroup2Items[0] = new QRadioButton(QStringLiteral("预览后打印"), RadioGroup2);
    RadioGroup2Items[1] = new QRadioButton(QStringLiteral("不预览直接打印"), RadioGroup2);
    for (int i = 0; i < 2; ++i) {
        previewGroup->addButton(RadioGroup2Items[i], i);
        previewRow->addWidget(RadioGroup2Items[i]);
    }
    Edit2 = new QLineEdit(receiptBox);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFixedWidth(60);
    Edit2->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto *tailRow = new QHBoxLayout;
    auto *tailLabel = new QLabel(QStringLiteral("小票尾"), receiptBox);
    tailLabel->setAlignment(Qt::AlignTop);
    tailRow->addWidget(tailLabel);
    tailRow->addWidget(Memo2);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel(QStringLiteral("小票同时打印"), receiptBox));
    copiesRow->addWidget(Edit2);
    copiesRow->addWidget(new QLabel(QStringLiteral("份"), receiptBox));
    copiesRow->addStretch();
    receiptLayout->addWidget(RadioGroup1);
    receiptLayout->addLayout(tailRow);
    receiptLayout->addWidget(RadioGroup2);
    receiptLayout->addLayout(copiesRow);

    // Cash drawer port.
    auto *drawerBox = new QGroupBox(QStringLiteral("小票打印机控制钱箱设置"), this);
    auto *drawerRow = new QHBoxLayout(drawerBox);
    ComboBox1 = new QComboBox(drawerBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(120);
    drawerRow->addWidget(new QLabel(QStringLiteral("控制钱箱的小票打印机端口"), drawerBox));
    drawerRow->addWidget(ComboBox1);
    drawerRow->addStretch();

    auto *notesBox = new QGroupBox(QStringLiteral("说明"), this);
    auto *notesLayout = new QVBoxLayout(notesBox);
    Memo3 = new QPlainTextEdit(notesBox);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setReadOnly(true);
    Memo3->setFocusPolicy(Qt::NoFocus);
    Memo3->setPlainText(QStringLiteral(
        "1、店铺名称将打印在小票上。\n"
        "2、要打印小票，请安装热敏或针式小票打印机的驱动程序，并将其设为默认打印机，然后选择打印纸张的宽度，"
        "输入小票尾和打印份数后保存。\n"
        "3、保存后可点击“小票打印测试”，查看打印机是否工作正常。\n"
        "4、要自动打开钱箱，请使用并口小票打印机并将钱箱连接到该打印机上，在此选择该打印机的端口后保存。"));
    Memo3->setFixedHeight(120);
    notesLayout->addWidget(Memo3);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn3 = new QPushButton(QStringLiteral("小票打印测试"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn2}) {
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

    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Memo1), static_cast<QWidget *>(Edit4),
                       static_cast<QWidget *>(Memo2), static_cast<QWidget *>(Edit2)})
        w->installEventFilter(this);

    connect(BitBtn1, &QPushButton::clicked, this, &Tdayinshezhi::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tdayinshezhi::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, &Tdayinshezhi::Button1Click);
}

int Tdayinshezhi::RadioGroup1ItemIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (RadioGroup1Items[i]->isChecked())
            return i;
    return -1;
}

void Tdayinshezhi::setRadioGroup1ItemIndex(int i) { RadioGroup1Items[i]->setChecked(true); }

int Tdayinshezhi::RadioGroup2ItemIndex() const { return RadioGroup2Items[1]->isChecked() ? 1 : 0; }

void Tdayinshezhi::setRadioGroup2ItemIndex(int i) { RadioGroup2Items[i]->setChecked(true); }

void Tdayinshezhi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    salon::centreOnDesktop(this);
    FormShow();
}

void Tdayinshezhi::FormShow()
{
    ComboBox1->clear();
    ComboBox1->addItems({QStringLiteral("无"), QStringLiteral("lpt1"), QStringLiteral("lpt2"), QStringLiteral("lpt3"),
                         QStringLiteral("lpt4")});
    const ShopSettings s = readShopSettings();
    Edit1->setText(s.shopName);
    Memo1->setPlainText(s.slogan);
    Memo2->setPlainText(s.tail);
    Edit4->setText(s.background);
    Edit2->setText(s.copies);
    ComboBox1->setEditText(s.port);

    setRadioGroup1ItemIndex(1);
    for (int i = 0; i < 3; ++i)
        if (s.width == QLatin1String(kWidthValues[i]))
            setRadioGroup1ItemIndex(i);

    setRadioGroup2ItemIndex(0);
    if (s.preview == QStringLiteral("否"))
        setRadioGroup2ItemIndex(1);

    Edit1->setFocus();
}

bool Tdayinshezhi::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    if (isEnter(k)) {
        // In the two text boxes Ctrl+Enter or Shift+Enter starts a new line; Enter moves on.
        if ((o == Memo1 || o == Memo2) && (k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            static_cast<QPlainTextEdit *>(o)->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (o == Edit1)
            Memo1->setFocus();
        else if (o == Memo1)
            Edit4->setFocus();
        else if (o == Edit4)
            RadioGroup1Items[qMax(0, RadioGroup1ItemIndex())]->setFocus();
        else if (o == Memo2)
            Edit2->setFocus();
        else if (o == Edit2)
            BitBtn1->setFocus();
        else
            return QDialog::eventFilter(o, e);
        return true;
    }
    if (o == Edit2) {
        const QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint()) {
            const QChar c = t.at(0);
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')))
                return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tdayinshezhi::BitBtn1Click()
{
    if (Edit1->text().isEmpty()) {
        error(this, QStringLiteral("店铺名称不能为空！"));
        Edit1->setFocus();
        return;
    }
    if (Edit2->text().isEmpty())
        Edit2->setText(QStringLiteral("1"));

    ShopSettings s;
    s.shopName = Edit1->text();
    s.slogan = Memo1->toPlainText();
    s.background = Edit4->text();
    s.tail = Memo2->toPlainText();
    s.copies = Edit2->text();
    s.port = ComboBox1->currentText();
    s.width = QLatin1String(kWidthValues[qMax(0, RadioGroup1ItemIndex())]);
    s.preview = RadioGroup2ItemIndex() == 1 ? QStringLiteral("否") : QStringLiteral("是");
    if (!saveShopSettings(DM1->db(), s)) {
        error(this, QStringLiteral("保存失败！"));
        return;
    }
    info(this, QStringLiteral("保存成功,修改后的软件界面效果重新启动软件后体现！"));
}

void Tdayinshezhi::Button1Click()
{
    const QString dir = Edit4->text().isEmpty() ? QString() : QFileInfo(Edit4->text()).absolutePath();
    const QString chosen = dialogs().openFileName(this, QStringLiteral("打开"), dir, QString());
    if (!chosen.isEmpty())
        Edit4->setText(chosen);
    if (!writeSetting(kBackground, Edit4->text()))
        error(this, QStringLiteral("保存失败！"));
    if (MAIN)
        MAIN->loadBackground(Edit4->text());
}

void Tdayinshezhi::BitBtn3Click()
{
    // The width chosen in the dialog, not the saved one; the shop name as typed.
    static const ReceiptWidth widths[3] = {ReceiptWidth::W58, ReceiptWidth::W76, ReceiptWidth::W120};
    showTestPrint(this, widths[qMax(0, RadioGroup1ItemIndex())], Edit1->text());
}
