// The shop and receipt settings dialog: shop name, scrolling text, background picture and receipt options.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>

// The values the dialog saves, in the order they are written to the settings file.
struct ShopSettings {
    QString shopName;   // 店铺名称
    QString slogan;     // 广告语
    QString background; // 背景
    QString tail;       // 小票尾
    QString copies;     // 份数
    QString port;       // 打印端口
    QString width;      // 宽度: "58", "76" or "120"
    QString preview;    // 预览: "是" or "否"
};

// The settings as this dialog reads them, each with the dialog's own default.
ShopSettings readShopSettings();
// Writes every key in order in one go, then shop name and tail into table 小票. When the table
// cannot be updated the file is put back as it was, so a failed save changes nothing.
bool saveShopSettings(const QSqlDatabase &db, const ShopSettings &s, QString *why = nullptr);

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
