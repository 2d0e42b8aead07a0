/*
 * Implements salon's dialog calls without showing anything. Each message, question, input, file
 * choice, notice and progress is appended to shown and handed to onShown. Answers come from the
 * answers queue in the order the code asks, so a test must queue one answer for each question,
 * input and file dialog. print keeps jobs in printed while printerPresent holds; progress either
 * returns Qt's real dialog (qtProgress) or a scripted one that stores progressDone and cancels at
 * cancelProgressAt.
 */
#include "scripteddialogs.h"

QVariant ScriptedDialogs::next()
{
    // An empty queue sets unexpected and returns an invalid value. question then returns false,
    // inputText returns nullopt, and the file dialogs return an empty name.
    if (answers.isEmpty()) {
        unexpected = true;
        return {};
    }
    return answers.dequeue();
}

void ScriptedDialogs::record(const QString &kind, const QString &title, const QString &text, salon::MsgIcon icon)
{
    // The entry is stored before onShown runs, so the callback finds it in shown.
    shown << ShownMessage{kind, title, text, icon};
    if (onShown)
        onShown(shown.last());
}

void ScriptedDialogs::message(QWidget *, const QString &title, const QString &text, salon::MsgIcon icon)
{
    record(QStringLiteral("message"), title, text, icon);
}

bool ScriptedDialogs::question(QWidget *, const QString &title, const QString &text, salon::MsgIcon icon)
{
    record(QStringLiteral("question"), title, text, icon);
    return next().toBool();
}

std::optional<QString> ScriptedDialogs::inputText(QWidget *, const QString &title, const QString &label,
                                                  const QString &, bool)
{
    record(QStringLiteral("input"), title, label, salon::MsgIcon::None);
    const QVariant v = next();
    // Only an invalid answer cancels; a queued empty string is valid and returns empty text.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &caption, const QString &defaultName,
                                      const QString &filter, QString *selectedFilter)
{
    record(QStringLiteral("save"), caption, defaultName, salon::MsgIcon::None);
    lastFilter = filter;
    lastDefaultName = defaultName;
    // The caller's filter is recorded before answerFilter may overwrite it.
    lastSelectedFilter = selectedFilter ? *selectedFilter : QString();
    if (selectedFilter && !answerFilter.isEmpty())
        *selectedFilter = answerFilter;
    return next().toString();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    record(QStringLiteral("open"), caption, dir, salon::MsgIcon::None);
    lastFilter = filter;
    return next().toString();
}

bool ScriptedDialogs::print(const salon::PrintJob &job, QString *error)
{
    // Without a printer the job is not recorded and only the error text is set.
    if (!printerPresent) {
        if (error)
            *error = QStringLiteral("没有找到默认打印机，无法打印！");
        return false;
    }
    printed << job;
    return true;
}

void ScriptedDialogs::notice(QWidget *, const QString &text, int)
{
    // A notice has no title, and its duration argument is ignored.
    record(QStringLiteral("notice"), QString(), text, salon::MsgIcon::None);
}

std::unique_ptr<salon::Progress> ScriptedDialogs::progress(QWidget *parent, const QString &title, const QString &text)
{
    record(QStringLiteral("progress"), title, text, salon::MsgIcon::None);
    if (qtProgress)
        return salon::Dialogs::qt().progress(parent, title, text);
    struct Scripted final : salon::Progress {
        ScriptedDialogs *dialogs;
        explicit Scripted(ScriptedDialogs *d) : dialogs(d) {}
        bool advance(qint64 done, qint64) override
        {
            dialogs->progressDone = done;
            // A negative cancelProgressAt never cancels. With 3, advance returns true for done 0
            // to 2 and false from 3 on. Scripted keeps a raw pointer, so it must not outlive these
            // dialogs.
            return dialogs->cancelProgressAt < 0 || done < dialogs->cancelProgressAt;
        }
    };
    return std::make_unique<Scripted>(this);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList r;
    for (const ShownMessage &m : shown)
        r << m.text;
    return r;
}

const ShownMessage *ScriptedDialogs::find(const QString &text) const
{
    // This returns the first match in shown order. The pointer points into shown and may dangle
    // once more messages are added.
    for (const ShownMessage &m : shown)
        if (m.text == text)
            return &m;
    return nullptr;
}
