// One test case's world: a temporary program folder with a fresh starter database,
// the scripted dialog seam, and helpers to start the real program and drive modal windows.
#pragma once
#include "scripteddialogs.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>

class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    QString dir() const { return m_dir.path(); }
    QString path(const QString &relative) const;

    // Creates DM1 on the folder's database without the main window or a login.
    bool connect();
    // Starts the program: the main window connects and the real login dialog is filled with
    // operator and password and confirmed. False when start-up ended the program; a refused
    // login fails the test at once (with the messages shown) instead of waiting for another try.
    bool start(const QString &op = QStringLiteral("0001"), const QString &password = QString());
    // Ends whatever start() or connect() made.
    void stop();

    QSqlDatabase db() const;
    QVariant scalar(const QString &sql, const QVariantList &args = {}) const;
    void exec(const QString &sql, const QVariantList &args = {}) const;
    int count(const QString &table) const;
    // Adds an operator with a hashed password and the given permission names.
    void addOperator(const QString &no, const QString &name, const QString &password,
                     const QStringList &permissions = {}) const;

    ScriptedDialogs dlg;
    // start() switches off the main window's one-shot shop-name reminder (it opens the modal
    // settings dialog 100 ms after the login) unless a test sets this to see it.
    bool keepStartReminder = false;

private:
    QTemporaryDir m_dir;
    salon::Dialogs *m_previous = nullptr;
};

// Modal windows end by themselves: one that no queued action is working on is closed, and the
// test failed, as soon as the test has failed (a check inside an action returned early) or after
// three seconds unattended, so a broken test fails in seconds instead of hanging.

// Runs fn on the next modal window that becomes active; queued actions run in order.
void whenModal(std::function<void(QWidget *)> fn);
// Same, but waits for a modal window whose objectName is name (for dialogs opened from a modal one).
void whenModal(const QString &name, std::function<void(QWidget *)> fn);
// Drops actions that never found their modal window; true when none was left.
bool modalQueueEmpty();
void clearModalQueue();

// A file's bytes (empty when it cannot be read); writing replaces the file (the test fails when it cannot).
QByteArray fileBytes(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// Fills the login dialog with operator and password and presses 登陆.
void fillLogin(QWidget *loginDialog, const QString &op, const QString &password);
