// Other processes on a folder's database: salon_peer (another SQLite program, or the program
// itself) and cp.
#pragma once
#include <QProcess>
#include <QStringList>

// salon_peer in a process of its own, answering a line for each command; "ready" once it is under way.
class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess() { kill(); }
    bool start(const QStringList &args);
    QString ask(const QString &command);
    // stdin closed, as the peer's modes take their end; what it printed since ("failed" when it
    // did not end well).
    QString end();
    qint64 pid() const { return m_p.processId(); }
    // As a power cut or the task manager ends it: nothing of the program's own closing runs.
    void kill();

private:
    QString answer();
    QProcess m_p;
};

// salon_peer run to its end with args; false when it failed. What it printed goes to output.
bool runPeer(const QStringList &args, QString *output = nullptr);
// Another SQLite program's statements on file, in one run of its own; false when it failed.
bool otherProgram(const QString &file, const QStringList &statements, QString *output = nullptr);

// The process whose lock on SQLite's shared-lock bytes of file keeps a writer out (0: none, -1:
// cannot tell). A connection in WAL mode holds it while open: it tells another program closing the
// file that it is not the last, so the log is neither checkpointed nor deleted under it. Asked of
// another process, which sees this one's locks too and whose descriptor cannot drop them.
qint64 sharedLockHolder(const QString &file);

// A file copied over another (the same file written over, as cp does) by a process of its own: a
// descriptor of the database file opened and closed in this one would drop the locks SQLite holds
// on it for a program running here.
bool copyOutside(const QString &from, const QString &to);
// A database file and its log copied by a process of its own to copy and copy-wal, as the next start
// would find them (what was at copy goes first, its index too); the log only when there is one.
bool copyWithLog(const QString &file, const QString &log, const QString &copy);
