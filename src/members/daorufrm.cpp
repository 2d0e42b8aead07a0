/*
 * Runs the member import dialog. The user gives a path to an .xls workbook and a sheet name, and
 * 开始导入 reads that sheet with readMemberSheet and passes the rows to importMembers, with the
 * password from importPassword and today's date. The explanatory note and the success message both
 * name that password through passwordNote. A read error or a database error keeps the dialog open
 * with a message, and success closes it with accept.
 */
#include "members/daorufrm.h"

#include "data/dm1frm.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/placement.h"
#include "common/sql.h"
#include "members/memberimport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace salon;

namespace {
// Used both when the dialog is shown and when the sheet field is left empty at import.
const QString kDefaultSheet = QStringLiteral("sheet1");
QString passwordNote(const QString &password)
{
    return QStringLiteral("导入的会员消费密码默认为：") + password + QStringLiteral("，请告之会员朋友自行修改！");
}
} // namespace

// The note reads importPassword when the dialog is built; startImport reads it again at import
// time.
Tdaoru::Tdaoru(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("daoru"));
    setWindowTitle(QStringLiteral("导入会员档案"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *noteBox = new QGroupBox(QStringLiteral("说明"), this);
    noteBox->setObjectName(QStringLiteral("GroupBox1"));
    noteLabel = new QLabel(noteBox);
    noteLabel->setObjectName(QStringLiteral("Label3"));
    noteLabel->setStyleSheet(QStringLiteral("color: red;"));
    noteLabel->setWordWrap(true);
    noteLabel->setText(QStringLiteral("1、可以从EXCEL文件中批量导入会员档案。\n"
                                      "2、EXCEL文件的格式请严格按照软件安装目录下的“会员档案.xls”文件的格式编辑，"
                                      "否则格式不正确，无法导入。\n"
                                      "3、注意：")
                       + passwordNote(importPassword()));
    auto *noteLayout = new QVBoxLayout(noteBox);
    noteLayout->addWidget(noteLabel);

    auto *fileBox = new QGroupBox(QStringLiteral("选择EXCEL文件"), this);
    fileBox->setObjectName(QStringLiteral("GroupBox2"));
    pathEdit = new QLineEdit(fileBox);
    pathEdit->setObjectName(QStringLiteral("Edit2"));
    pathEdit->setMinimumWidth(330);
    browseButton = new QToolButton(fileBox);
    browseButton->setObjectName(QStringLiteral("SpeedButton1"));
    browseButton->setText(QStringLiteral("..."));
    sheetEdit = new QLineEdit(fileBox);
    sheetEdit->setObjectName(QStringLiteral("Edit1"));
    auto *fileLayout = new QGridLayout(fileBox);
    fileLayout->addWidget(new QLabel(QStringLiteral("文件路径"), fileBox), 0, 0);
    fileLayout->addWidget(pathEdit, 0, 1);
    fileLayout->addWidget(browseButton, 0, 2);
    fileLayout->addWidget(new QLabel(QStringLiteral("工作表名称"), fileBox), 1, 0);
    fileLayout->addWidget(sheetEdit, 1, 1);

    importButton = makeButton(this, "BitBtn1", QStringLiteral("开始导入"), 90);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 90);
    auto *buttons = centredButtonRow({importButton, exitButton});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(noteBox);
    layout->addWidget(fileBox);
    layout->addLayout(buttons);
    noteLabel->setMinimumWidth(440);

    connect(browseButton, &QToolButton::clicked, this, &Tdaoru::chooseFile);
    connect(importButton, &QPushButton::clicked, this, &Tdaoru::startImport);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Spontaneous shows, such as the window system restoring the dialog, skip the reset so a typed
// path survives. A show requested by the program centres the dialog, empties the path and restores
// the default sheet name.
void Tdaoru::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    centreOnDesktop(this);
    pathEdit->clear();
    sheetEdit->setText(kDefaultSheet);
    pathEdit->setFocus();
}

void Tdaoru::chooseFile()
{
    const QString chosen = dialogs().openFileName(this, QStringLiteral("请选择相应的Excel文件"), QString(),
                                                  QStringLiteral("Excel(*.xls *.XLS)"));
    // A cancelled choice returns an empty name and leaves the typed path as it was.
    if (!chosen.isEmpty())
        pathEdit->setText(chosen);
}

// The path is trimmed but the sheet name is not. An empty sheet name becomes the default and is
// written back to the field so the user sees what was used.
void Tdaoru::startImport()
{
    const QString path = pathEdit->text().trimmed();
    if (path.isEmpty()) {
        dialogs().message(this, QStringLiteral("警告"), QStringLiteral("请正确选择相关EXCEL文件的路径！"),
                          MsgIcon::Warning);
        pathEdit->setFocus();
        return;
    }
    if (sheetEdit->text().isEmpty())
        sheetEdit->setText(kDefaultSheet);

    // The password written is the one the closing message names, read once for both.
    const QString password = importPassword();
    try {
        // readMemberSheet runs to completion before importMembers is called, so an ImportError
        // from reading means importMembers never ran.
        importMembers(DM1->db(), readMemberSheet(path, sheetEdit->text()), password, today());
    } catch (const ImportError &e) {
        salon::error(this, e.text());
        return;
    } catch (const SqlError &e) {
        // Database errors get a title and a prefix, so they read apart from the errors of reading
        // the sheet.
        salon::error(this, QStringLiteral("导入失败，未导入任何会员档案：") + e.text(), QStringLiteral("错误"));
        return;
    }
    info(this, QStringLiteral("从EXCEL批量导入会员档案成功!注意：") + passwordNote(password));
    accept();
}
