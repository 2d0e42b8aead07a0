/*
 * Scrolls its text leftward one pixel every 18 ms; setText restarts the text at the right edge,
 * and empty text stops the timer.
 */
#include "app/marquee.h"

#include <QPainter>

MarqueeLabel::MarqueeLabel(QWidget *parent) : QWidget(parent)
{
    m_timer.setInterval(18);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const int textWidth = fontMetrics().horizontalAdvance(m_text);
        // The offset wraps back to the right edge only after the whole text has left the left
        // edge.
        if (--m_offset < -textWidth)
            m_offset = width();
        update();
    });
}

void MarqueeLabel::setText(const QString &text)
{
    m_text = text;
    m_offset = width();
    if (m_text.isEmpty())
        m_timer.stop();
    else
        m_timer.start();
    update();
}

void MarqueeLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::red);
    p.drawText(QRect(m_offset, 0, fontMetrics().horizontalAdvance(m_text) + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
