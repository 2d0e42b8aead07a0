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
    const char *labels[] = {"编号", "姓名", "密码", "重复密码"};
    for (int i = 0; i < 4; ++i) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        if (i >= 2)
            e->setEchoMode(QLineEdit::Password);
        f.edits[i] = e;
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), group), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    f.boxes = new PermissionBoxes(host);
    f.selectAll = new QPushButton(QStringLiteral("全选"), f.boxes);
    f.selectAll->setObjectName(QStringLiteral("Button1"));
    static_cast<QGridLayout *>(f.boxes->layout())->addWidget(f.selectAll, 11, 2, Qt::AlignRight);

    f.save = new QPushButton(QStringLiteral("保存"), host);
    f.save->setObjectName(QStringLiteral("BitBtn1"));
    f.quit = new QPushButton(QStringLiteral("退出"), host);
    f.quit->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton *b : {f.selectAll, f.save, f.quit})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(f.save);
    buttons->addSpacing(30);
    buttons->addWidget(f.quit);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(host);
    layout->addWidget(group);
    layout->addWidget(f.boxes);
    layout->addLayout(buttons);

    QList<QWidget *> chain(f.edits.begin(), f.edits.end());
    chain << f.save;
    auto *enter = new EnterMovesOn(host, chain);
    for (QLineEdit *e : f.edits)
        e->installEventFilter(enter);
    return f;
}
