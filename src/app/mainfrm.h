// The main window: MDI frame with the menu tree, toolbar, background picture, big title and status bar.
#pragma once
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

class MarqueeLabel;

class TMAIN : public QMainWindow {
    Q_OBJECT
public:
    TMAIN();
    ~TMAIN() override;

    // Connects, reads the settings and runs the login; false when the program is to end.
    bool startUp();

    // Finds an open child window by its exact caption and brings it forward.
    bool ActivateChildByCaption(const QString &caption);
    // Opens a child window under the child rule: the open one by caption, or a new one at (left, 0).
    template <class W>
    W *openChild(const QString &caption, int left)
    {
        if (ActivateChildByCaption(caption))
            return nullptr;
        auto *w = new W();
        addChild(w, caption, left);
        return w;
    }
    void addChild(QWidget *w, const QString &caption, int left);

    // Performs the item's click only when the item is enabled (toolbar, timer, exit backup).
    void invokeMenuItem(QAction *item);
    QAction *menuItem(const QString &objectName) const;

    // Loads the background picture; a picture that cannot be loaded stays hidden.
    void loadBackground(const QString &path);
    // Closes without the question or the exit backup (failed login, restore).
    void endByRequest();

    QMdiArea *MdiArea = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *RzStatusPane1 = nullptr;
    MarqueeLabel *RzMarqueeStatus1 = nullptr;
    QLabel *RzClockStatus1 = nullptr;
    QToolBar *RzToolbar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QString SaveDialog1FileName; // the manual backup's preset name, yyyy-mm-dd

    // Menu items by their names.
    QAction *N2, *N11, *N34, *N43, *N7, *N3, *N12, *N4, *N8;
    QAction *N36, *N30, *N14, *N15, *N10, *N31, *N32;
    QAction *N17, *N18;
    QAction *N49, *N50, *N51, *N21, *N52;
    QAction *N38, *N39, *N40, *N41, *N42;
    QAction *N20, *N25, *N28, *N35, *N22, *N29, *N27, *N5;
    QAction *N47, *N48;

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildMenu();
    void buildToolbar();
    void buildStatusBar();
    void placeTitle();
    void Timer1Timer();
    void HelpClick();
    void backupAtExit();

    // Menu handlers.
    void N2Click();
    void N11Click();
    void N34Click();
    void N43Click();
    void N7Click();
    void N3Click();
    void N12Click();
    void N4Click();
    void N36Click();
    void N30Click();
    void N14Click();
    void N15Click();
    void N10Click();
    void N31Click();
    void N32Click();
    void N17Click();
    void N18Click();
    void N49Click();
    void N50Click();
    void N51Click();
    void N21Click();
    void N52Click();
    void N38Click();
    void N39Click();
    void N40Click();
    void N41Click();
    void N42Click();
    void N20Click();
    void N25Click();
    void N28Click();
    void N35Click();
    void N22Click();
    void N29Click();
    void N27Click();
    void N5Click();
    void N48Click();
    void RzToolButton2Click();

    bool m_endByRequest = false;
    bool m_shownOnce = false;
};

extern TMAIN *MAIN;
