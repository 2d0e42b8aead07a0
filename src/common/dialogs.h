// The one seam for message boxes, questions, input boxes, file dialogs, printing and timed notices.
#pragma once
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class QPrinter;

namespace salon {

enum class MsgIcon { None, Information, Warning, Error, Question };

// A document to preview or print: the page layout and a painter callback that draws every page.
struct PrintJob {
    QString documentName;
    QPageLayout layout;
    std::function<void(QPrinter &)> paint;
};

// The progress of a long piece of work, shown (once it lasts) with a 取消 button while this lives.
class Progress {
public:
    virtual ~Progress() = default;
    // done of total so far; false once the operator has pressed 取消.
    virtual bool advance(qint64 done, qint64 total) = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon) = 0;
    // OK/Cancel; true on OK.
    virtual bool question(QWidget *parent, const QString &title, const QString &text,
                          MsgIcon icon = MsgIcon::Question) = 0;
    // nullopt on Cancel.
    virtual std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                             const QString &initial, bool password = false) = 0;
    // Empty text on Cancel. selectedFilter carries the preselected filter in and the chosen one out.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &defaultName,
                                 const QString &filter, QString *selectedFilter = nullptr) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual void preview(QWidget *parent, const PrintJob &job) = 0;
    // Straight to the default printer; false with a reason when it cannot print.
    virtual bool print(const PrintJob &job, QString *error) = 0;
    // A notice shown for a fixed time (the program waits meanwhile).
    virtual void notice(QWidget *parent, const QString &text, int ms) = 0;
    virtual void openUrl(const QUrl &url) = 0;
    // A modal progress dialog over parent that shows once the work has lasted 0.3 s; the window
    // repaints while it is reported. This base one shows nothing and is never cancelled.
    virtual std::unique_ptr<Progress> progress(QWidget *parent, const QString &title, const QString &text);

    static Dialogs &get();
    // The Qt version, whichever is installed.
    static Dialogs &qt();
    // Installs d (not owned) and returns the previous one; nullptr restores the Qt version.
    static Dialogs *install(Dialogs *d);
};

inline Dialogs &dialogs() { return Dialogs::get(); }

// Shorthands for the common cases.
inline void info(QWidget *p, const QString &text, const QString &title = QStringLiteral("提示"))
{ dialogs().message(p, title, text, MsgIcon::Information); }
inline void error(QWidget *p, const QString &text, const QString &title = QStringLiteral("提示"))
{ dialogs().message(p, title, text, MsgIcon::Error); }
// A database's or the system's own text in a plain box under the program's name.
void plainMessage(QWidget *p, const QString &text, MsgIcon icon = MsgIcon::None);
inline bool ask(QWidget *p, const QString &title, const QString &text)
{ return dialogs().question(p, title, text, MsgIcon::Question); }

} // namespace salon
