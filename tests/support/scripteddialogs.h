// A dialog seam for tests: records every message and answers from a queue, with no real wait.
#pragma once
#include "common/dialogs.h"

#include <QList>
#include <QQueue>
#include <QVariant>

struct ShownMessage {
    QString kind;   // "message", "question", "input", "save", "open", "notice", "progress"
    QString title;
    QString text;
    salon::MsgIcon icon = salon::MsgIcon::None;
};

class ScriptedDialogs : public salon::Dialogs {
public:
    // Answers in order: bool for questions, QString for input and file dialogs
    // (an invalid QVariant cancels an input box).
    QQueue<QVariant> answers;
    QList<ShownMessage> shown;
    QList<salon::PrintJob> previews;
    QList<salon::PrintJob> printed;
    QList<QUrl> opened;
    QString lastFilter;          // the filter text the last file dialog offered
    QString lastSelectedFilter;  // the filter it preselected
    QString lastDefaultName;     // the name it offered
    QString answerFilter;        // the filter a save dialog answers with (empty: keep the preselected one)
    bool printerPresent = true;
    bool unexpected = false;     // a question or dialog came with no answer queued
    qint64 cancelProgressAt = -1; // a progress dialog's 取消 is pressed once this much is done (-1: never)
    qint64 progressDone = -1;     // the last progress reported
    bool qtProgress = false;      // a progress is the Qt dialog itself (recorded all the same)
    // Called on every message or question, after it was recorded (e.g. to act on the program).
    std::function<void(const ShownMessage &)> onShown;

    void message(QWidget *, const QString &title, const QString &text, salon::MsgIcon icon) override;
    bool question(QWidget *, const QString &title, const QString &text, salon::MsgIcon icon) override;
    std::optional<QString> inputText(QWidget *, const QString &title, const QString &label, const QString &initial,
                                     bool password) override;
    QString saveFileName(QWidget *, const QString &caption, const QString &defaultName, const QString &filter,
                         QString *selectedFilter) override;
    QString openFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter) override;
    void preview(QWidget *, const salon::PrintJob &job) override { previews << job; }
    bool print(const salon::PrintJob &job, QString *error) override;
    void notice(QWidget *, const QString &text, int) override;
    void openUrl(const QUrl &url) override { opened << url; }
    std::unique_ptr<salon::Progress> progress(QWidget *, const QString &title, const QString &text) override;

    // Texts of the messages shown so far (of any kind), in order.
    QStringList texts() const;
    bool saw(const QString &text) const { return texts().contains(text); }
    const ShownMessage *find(const QString &text) const;
    void clear() { shown.clear(); previews.clear(); printed.clear(); opened.clear(); }

private:
    QVariant next();
    void record(const QString &kind, const QString &title, const QString &text, salon::MsgIcon icon);
};
