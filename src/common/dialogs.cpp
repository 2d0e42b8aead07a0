// Qt implementation of the dialog seam.
#include "common/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace salon {
namespace {

QMessageBox::Icon toQt(MsgIcon i)
{
    switch (i) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

class QtProgress final : public Progress {
public:
    QtProgress(QWidget *parent, const QString &title, const QString &text) : m_dialog(parent)
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setLabelText(text);
        m_dialog.setCancelButtonText(QStringLiteral("取消"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(250);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setRange(0, 1000);
        m_dialog.setValue(0);
        m_clock.start();
    }
    bool advance(qint64 done, qint64 total) override
    {
        // Once 取消 is pressed the work may still be ending (a copy being synced): the windows
        // repaint, what the operator does waits, and the dialog stays hidden, which setValue
        // would show again.
        if (m_dialog.wasCanceled()) {
            if (m_clock.elapsed() >= 40) {
                m_clock.restart();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            return false;
        }
        // Every 40 ms: often enough to repaint, seldom enough to cost nothing. Until the dialog
        // shows, the windows under it repaint all the same (what the operator does waits).
        // Once shown, setValue turns the event loop only for a value that moved; a wait at one
        // value (a list read to its end, a copy synced) repaints all the same.
        if (m_clock.elapsed() >= 40) {
            m_clock.restart();
            const int value = total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0;
            const bool turns = m_dialog.isVisible() && value != m_dialog.value();
            m_dialog.setValue(value);
            if (!m_dialog.isVisible())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            else if (!turns)
                QCoreApplication::processEvents();
        }
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
};

// Type and icon from a file's name alone. Qt's own provider asks QMimeDatabase about every listed
// file's contents, opening and closing it, and closing any descriptor of the database file or its
// -shm drops SQLite's POSIX locks on it.
class NameOnlyIcons final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        const QMimeType mime = byName(info);
        const QIcon themed = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
        return themed.isNull() ? icon(File) : themed;
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot() || info.isDir())
            return QFileIconProvider::type(info); // "Folder", "Drive": nothing read
        const QMimeType mime = byName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType byName(const QFileInfo &info) const
    {
        return m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
    QMimeDatabase m_mimes;
};

// QFileDialog::getOpenFileName and getSaveFileName as they were, but always Qt's widget dialog (a
// native one, GTK's in this process, reads files' contents too) with NameOnlyIcons in place before
// the dialog looks at any file.
QString runFileDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                      QString *selectedFilter, bool save)
{
    // Where Qt's functions start: dir when it is a folder, else the folder of the file it names,
    // offering that name, else the folder Qt remembers. The name is selected only once our provider
    // is in: the constructor would look it up with Qt's own.
    const QFileInfo start(dir);
    QString folder, name;
    if (!dir.isEmpty() && start.isDir()) {
        folder = start.absoluteFilePath();
    } else if (!dir.isEmpty()) {
        name = start.fileName();
        if (QFileInfo(start.absolutePath()).isDir())
            folder = start.absolutePath();
    }

    NameOnlyIcons icons; // outlives the dialog
    // The constructor already lists the folder (or the one Qt remembers), but the types are asked
    // for as the listing comes through the event loop, by then of our provider. Native dialogs are
    // off while it runs, or it would make the platform's dialog before any option can be set.
    const bool nativeOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QPointer<QFileDialog> dialog = new QFileDialog(parent, caption, folder, filter);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, nativeOff);
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (save)
        options |= QFileDialog::DontConfirmOverwrite;
    dialog->setOptions(options);
    dialog->setIconProvider(&icons);

    // Wide enough that the size and the date show whole, on the smallest screen the shop uses.
    if (const QScreen *screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())) {
        const QRect room = screen->availableGeometry();
        dialog->resize(std::min(800, room.width() - 40), std::min(500, room.height() - 60));
    }
    if (auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < list->header()->count(); ++column)
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }

    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->selectFile(name);
    if (save)
        dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog->selectNameFilter(*selectedFilter);
    const int result = dialog->exec();
    if (!dialog) // deleted with its parent meanwhile
        return QString();
    QString chosen;
    if (result == QDialog::Accepted) {
        if (selectedFilter)
            *selectedFilter = dialog->selectedNameFilter();
        chosen = dialog->selectedFiles().value(0);
    }
    delete dialog;
    return chosen;
}

class QtDialogs final : public Dialogs {
public:
    void message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon) override
    {
        QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    }
    bool question(QWidget *parent, const QString &title, const QString &text, MsgIcon icon) override
    {
        QMessageBox box(toQt(icon), title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        return box.exec() == QMessageBox::Ok;
    }
    std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                     const QString &initial, bool password) override
    {
        QInputDialog d(parent);
        d.setWindowTitle(title);
        d.setLabelText(label);
        d.setTextValue(initial);
        d.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        d.setOkButtonText(QStringLiteral("确定"));
        d.setCancelButtonText(QStringLiteral("取消"));
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return d.textValue();
    }
    QString saveFileName(QWidget *parent, const QString &caption, const QString &defaultName,
                         const QString &filter, QString *selectedFilter) override
    {
        return runFileDialog(parent, caption, defaultName, filter, selectedFilter, true);
    }
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override
    {
        return runFileDialog(parent, caption, dir, filter, nullptr, false);
    }
    void preview(QWidget *parent, const PrintJob &job) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(job.documentName);
        printer.setPageLayout(job.layout);
        QPrintPreviewDialog d(&printer, parent);
        d.setWindowTitle(job.documentName);
        QObject::connect(&d, &QPrintPreviewDialog::paintRequested, [&](QPrinter *p) { job.paint(*p); });
        d.exec();
    }
    bool print(const PrintJob &job, QString *error) override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            if (error)
                *error = QStringLiteral("没有找到默认打印机，无法打印！");
            return false;
        }
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(job.documentName);
        printer.setPageLayout(job.layout);
        if (!printer.isValid()) {
            if (error)
                *error = QStringLiteral("打印机不可用，无法打印！");
            return false;
        }
        job.paint(printer);
        return true;
    }
    void notice(QWidget *parent, const QString &text, int ms) override
    {
        QDialog d(parent, Qt::Dialog | Qt::FramelessWindowHint);
        auto *l = new QVBoxLayout(&d);
        auto *label = new QLabel(text, &d);
        label->setAlignment(Qt::AlignCenter);
        label->setMargin(24);
        l->addWidget(label);
        d.setModal(true);
        d.show();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
    std::unique_ptr<Progress> progress(QWidget *parent, const QString &title, const QString &text) override
    {
        return std::make_unique<QtProgress>(parent, title, text);
    }
};

QtDialogs &qtDialogs()
{
    static QtDialogs d;
    return d;
}

Dialogs *current = nullptr;

} // namespace

Dialogs &Dialogs::get() { return current ? *current : qtDialogs(); }

Dialogs &Dialogs::qt() { return qtDialogs(); }

std::unique_ptr<Progress> Dialogs::progress(QWidget *, const QString &, const QString &)
{
    struct Silent final : Progress {
        bool advance(qint64, qint64) override { return true; }
    };
    return std::make_unique<Silent>();
}

Dialogs *Dialogs::install(Dialogs *d)
{
    Dialogs *prev = current;
    current = d;
    return prev;
}

void plainMessage(QWidget *p, const QString &text, MsgIcon icon)
{
    dialogs().message(p, QApplication::applicationDisplayName(), text, icon);
}

} // namespace salon
