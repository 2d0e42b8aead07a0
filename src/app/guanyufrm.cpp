/*
 * Builds the about box: a painted picture on the left and a group box with two centred labels on
 * the right. The dialog accepts itself in two ways. A left press on its bare background is caught
 * by mousePressEvent. A button release over either label is caught by the event filter installed
 * on them. A press on the picture or inside the group box hits a child widget and does not close
 * it.
 */
#include "app/guanyufrm.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The picture on the left: comb and scissors over a soft gradient.
QPixmap aboutPicture()
{
    // The size matches the fixed size of the picture label, so the pixmap is shown unscaled.
    QPixmap pm(137, 153);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs corner to corner, from the top-left at (0,0) to the bottom-right at
    // (137,153).
    QLinearGradient g(0, 0, 137, 153);
    g.setColorAt(0, QColor(0xf9, 0xd7, 0xe3));
    g.setColorAt(1, QColor(0x9b, 0x5d, 0x8c));
    p.fillRect(pm.rect(), g);
    // Comb
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0xff, 0xd0));
    p.drawRoundedRect(QRectF(22, 24, 94, 16), 6, 6);
    // There are eleven teeth 8 px apart starting at x=26. The last one spans 106 to 110, inside
    // the bar that runs from 22 to 116.
    for (int i = 0; i < 11; ++i)
        p.drawRect(QRectF(26 + i * 8, 38, 4, 22));
    // Scissors
    QPen pen(QColor(0x3a, 0x1f, 0x3d), 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The two blades cross, and the small filled dot at (69,100) marks their crossing point.
    p.drawLine(QPointF(44, 126), QPointF(100, 74));
    p.drawLine(QPointF(94, 126), QPointF(38, 74));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(40, 132), 10, 10);
    p.drawEllipse(QPointF(98, 132), 10, 10);
    p.setBrush(QColor(0x3a, 0x1f, 0x3d));
    p.drawEllipse(QPointF(69, 100), 3.5, 3.5);
    // The painter is ended before the pixmap is returned, so no painting is still open on it.
    p.end();
    return pm;
}

} // namespace

Tguanyu::Tguanyu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("guanyu"));
    setWindowTitle(QStringLiteral("关于本系统"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xe6, 0xf2, 0xff));
    setPalette(pal);

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(aboutPicture());
    picture->setFixedSize(137, 153);

    textGroup = new QGroupBox(this);
    textGroup->setObjectName(QStringLiteral("GroupBox1"));
    titleLabel = new QLabel(QStringLiteral("美容美发店管理系统"), textGroup);
    titleLabel->setObjectName(QStringLiteral("Label1"));
    copyrightLabel = new QLabel(QStringLiteral("程序版本：8.0"), textGroup);
    copyrightLabel->setObjectName(QStringLiteral("Label2"));
    QFont big = titleLabel->font();
    // The title font is 1.5 times the label's default point size, and bold.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    titleLabel->setFont(big);
    for (QLabel *l : {titleLabel, copyrightLabel}) {
        l->setAlignment(Qt::AlignCenter);
        // Both labels report their mouse events to this dialog, and eventFilter closes it on a
        // release.
        l->installEventFilter(this);
    }
    auto *inner = new QVBoxLayout(textGroup);
    inner->addStretch();
    inner->addWidget(titleLabel);
    inner->addSpacing(16);
    inner->addWidget(copyrightLabel);
    inner->addStretch();
    textGroup->setMinimumWidth(240);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    // The stretch factor 1 gives any extra width to the text group, while the picture keeps its
    // fixed 137 by 153.
    layout->addWidget(textGroup, 1);
}

// A click on the window's own background closes it.
void Tguanyu::mousePressEvent(QMouseEvent *e)
{
    // childAt returns null only over the dialog's own margins and spacing, not over the picture or
    // the group box.
    if (e->button() == Qt::LeftButton && childAt(e->position().toPoint()) == nullptr) {
        accept();
        return;
    }
    QDialog::mousePressEvent(e);
}

bool Tguanyu::eventFilter(QObject *o, QEvent *e)
{
    if ((o == titleLabel || o == copyrightLabel) && e->type() == QEvent::MouseButtonRelease) {
        accept();
        // Returning true consumes the release, so the label does not also handle it.
        return true;
    }
    return QDialog::eventFilter(o, e);
}
