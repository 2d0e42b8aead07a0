// The shop and receipt settings dialog: shop name, scrolling text, background picture and receipt options.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

class Tdayinshezhi : public QDialog {
    Q_OBJECT
public:
    explicit Tdayinshezhi(QWidget *parent = nullptr);

    // 0 = "58 毫米", 1 = "76 毫米", 2 = "120 毫米".
    int widthIndex() const;
    void setWidthIndex(int i);
    // 0 = "预览后打印", 1 = "不预览直接打印".
    int previewIndex() const;
    void setPreviewIndex(int i);

    QLineEdit *shopNameEdit;
    QPlainTextEdit *sloganEdit;
    QLineEdit *backgroundEdit;
    QPushButton *browseButton;
    QGroupBox *widthChoice;
    QRadioButton *widthButtons[3];
    QPlainTextEdit *tailEdit;
    QGroupBox *previewChoice;
    QRadioButton *previewFirstButton;  // 预览后打印
    QRadioButton *printDirectlyButton; // 不预览直接打印
    QLineEdit *copiesEdit;
    QComboBox *portBox;
    QPlainTextEdit *notesText;
    QPushButton *saveButton;
    QPushButton *testPrintButton;
    QPushButton *closeButton;

signals:
    // A background picture was chosen; the main window shows it at once.
    void backgroundChosen(const QString &path);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void loadSettings();
    void saveSettings();
    void printTest();
    void chooseBackground();
};
