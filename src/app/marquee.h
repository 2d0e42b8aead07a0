// Status-bar pane whose text scrolls from right to left.
#pragma once
#include <QTimer>
#include <QWidget>

class MarqueeLabel : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    int m_offset = 0;
    QTimer m_timer;
};
