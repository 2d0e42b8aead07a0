/*
 * Builds the shared operator form. PermissionBoxes lays out the 33 boxes and reads or writes their
 * ticks as one PermissionTicks array in box order. buildOperatorForm puts the four input fields,
 * the boxes with a 全选 button under them, and 保存/退出 on a host window. A key filter owned by the
 * host moves the focus along the fields on Enter and ends on 保存 without clicking it.
 */
#include "app/permissionboxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PermissionBoxes::PermissionBoxes(QWidget *parent) : QGroupBox(QStringLiteral("权限列表"), parent)
{
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    // The boxes form three columns of 11, filled down each column. Box k goes to row k % 11,
    // column k / 11, so index 11 heads the second column and index 32 ends the third column at row
    // 10.
    constexpr int rows = 11;
    for (int k = 0; k < 33; ++k) {
        auto *box = new QCheckBox(QString::fromUtf8(salon::kPermissionBoxes[k]), this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(k + 1));
        boxes[k] = box;
        grid->addWidget(box, k % rows, k / rows);
    }
}

salon::PermissionTicks PermissionBoxes::ticks() const
{
    // Value-initialised to all false, then every entry is overwritten from its box.
    salon::PermissionTicks t{};
    for (int k = 0; k < 33; ++k)
        t[k] = boxes[k]->isChecked();
    return t;
}

void PermissionBoxes::setTicks(const salon::PermissionTicks &ticks)
{
    for (int k = 0; k < 33; ++k)
        boxes[k]->setChecked(ticks[k]);
}

void PermissionBoxes::setAll(bool ticked)
{
    for (QCheckBox *b : boxes)
        b->setChecked(ticked);
}

void PermissionBoxes::toggleAll(PermissionBoxes *boxes, QPushButton *button)
{
    // The caption decides the action. 全选 ticks every box and turns the caption to 全不选; any other
    // caption unticks them all and restores 全选.
    const bool all = button->text() == QStringLiteral("全选");
    button->setText(all ? QStringLiteral("全不选") : QStringLiteral("全选"));
    boxes->setAll(all);
}

namespace {

// Enter in one field moves the focus to the next; the last field's next is the save button.
class EnterMovesOn : public QObject {
public:
    EnterMovesOn(QObject *parent, QList<QWidget *> chain) : QObject(parent), m_chain(std::move(chain)) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        const int i = m_chain.indexOf(static_cast<QWidget *>(o));
        // Focus moves only on Return or Enter in a widget of the chain that has a successor. The
        // event is then consumed, so the field itself never sees the key.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || i < 0 || i + 1 >= m_chain.size())
            return false;
        m_chain[i + 1]->setFocus();
        return true;
    }

private:
    QList<QWidget *> m_chain;
};

} // namespace

OperatorForm buildOperatorForm(QWidget *host)
{
    OperatorForm f;
    auto *group = new QGroupBox(QStringLiteral("基本信息"), host);
    auto *grid = new QGridLayout(group);
    // Two fields a row: 编号 and 姓名, then 密码 and 重复密码.
    const auto addField = [&](int i, const char *label, QLineEdit::EchoMode echo) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        e->setEchoMode(echo);
        // Field i sits on row i / 2, with its label in column (i % 2) * 2 and the edit beside it.
        // For 重复密码, i = 3 gives row 1, label column 2 and edit column 3.
        grid->addWidget(new QLabel(QString::fromUtf8(label), group), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
        return e;
    };
    f.numberEdit = addField(0, "编号", QLineEdit::Normal);
    f.nameEdit = addField(1, "姓名", QLineEdit::Normal);
    f.passwordEdit = addField(2, "密码", QLineEdit::Password);
    f.repeatEdit = addField(3, "重复密码", QLineEdit::Password);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    f.boxes = new PermissionBoxes(host);
    f.selectAllButton = new QPushButton(QStringLiteral("全选"), f.boxes);
    f.selectAllButton->setObjectName(QStringLiteral("Button1"));
    // Row 11 is the first free row under the boxes, and column 2 puts the button under the third
    // column. The cast holds because the PermissionBoxes constructor installs a QGridLayout.
    static_cast<QGridLayout *>(f.boxes->layout())->addWidget(f.selectAllButton, 11, 2, Qt::AlignRight);

    f.saveButton = new QPushButton(QStringLiteral("保存"), host);
    f.saveButton->setObjectName(QStringLiteral("BitBtn1"));
    f.closeButton = new QPushButton(QStringLiteral("退出"), host);
    f.closeButton->setObjectName(QStringLiteral("BitBtn3"));
    // No button is auto-default, so Enter in a field never clicks one; only the filter below acts
    // on it.
    for (QPushButton *b : {f.selectAllButton, f.saveButton, f.closeButton})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(f.saveButton);
    buttons->addSpacing(30);
    buttons->addWidget(f.closeButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(host);
    layout->addWidget(group);
    layout->addWidget(f.boxes);
    layout->addLayout(buttons);

    const QList<QLineEdit *> edits{f.numberEdit, f.nameEdit, f.passwordEdit, f.repeatEdit};
    QList<QWidget *> chain(edits.begin(), edits.end());
    chain << f.saveButton;
    // The filter's parent is the host, so it lives as long as the fields it watches.
    auto *enter = new EnterMovesOn(host, chain);
    for (QLineEdit *e : edits)
        e->installEventFilter(enter);
    return f;
}
