#include "app/permissionboxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

PermissionBoxes::PermissionBoxes(QWidget *parent) : QGroupBox(QStringLiteral("权限列表"), parent)
{
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    constexpr int rows = 11;
    for (int k = 0; k < 33; ++k) {
        auto *box = new QCheckBox(QString::fromUtf8(salon::kPermissionBoxes[k]), this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(k + 1));
        CheckBox[k] = box;
        grid->addWidget(box, k % rows, k / rows);
    }
}

salon::PermissionTicks PermissionBoxes::ticks() const
{
    salon::PermissionTicks t{};
    for (int k = 0; k < 33; ++k)
        t[k] = CheckBox[k]->isChecked();
    return t;
}

void PermissionBoxes::setTicks(const salon::PermissionTicks &ticks)
{
    for (int k = 0; k < 33; ++k)
        CheckBox[k]->setChecked(ticks[k]);
}

void PermissionBoxes::setAll(bool ticked)
{
    for (QCheckBox *b : CheckBox)
        b->setChecked(ticked);
}

void PermissionBoxes::toggleAll(PermissionBoxes *boxes, QPushButton *button)
{
    const bool all = button->text() == QStringLiteral("全选");
    button->setText(all ? QStringLiteral("全不选") : QStringLiteral("全选"));
    boxes->setAll(all);
}

QGroupBox *operatorFieldsGroup(QWidget *parent, std::array<QLineEdit *, 4> &edits)
{
    auto *group = new QGroupBox(QStringLiteral("基本信息"), parent);
    auto *grid = new QGridLayout(group);
    const char *labels[] = {"编号", "姓名", "密码", "重复密码"};
    for (int i = 0; i < 4; ++i) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        if (i >= 2)
            e->setEchoMode(QLineEdit::Password);
        edits[i] = e;
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), group), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return group;
}
