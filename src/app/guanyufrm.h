// The about box "关于本系统".
#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QLabel>

class Tguanyu : public QDialog {
    Q_OBJECT
public:
    explicit Tguanyu(QWidget *parent = nullptr);

    // The constructor creates these with this dialog as their Qt parent. Only the two labels close
    // the dialog through the filter.
    QLabel *picture;
    QGroupBox *textGroup;
    QLabel *titleLabel;
    QLabel *copyrightLabel;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};
