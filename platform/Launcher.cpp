/*
 * Starts other programs through QProcess and waits for them either blocking or with the event loop
 * running. ProcessLauncher is the default Launcher, held in one function-local slot that
 * launcher() reads and setLauncher() replaces. Every child is set up by prepare(), so its input
 * comes from the null device. run() serves both waiting calls. During a live wait it keeps a
 * DiscardUserInput alive, which installs InputEater on the application so user input and frame
 * closes are dropped until the wait ends. mailtoHandler() asks PATH, the environment and xdg-mime,
 * in that order.
 */
#include "Launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace Plicora PLICORA_SHARED {

namespace {

// A child never gets the program's own input: one that reads it (xdg-open falling back to
// a text browser) would wait for ever, and the program with it.
void prepare(QProcess& p, const QString& program, const QStringList& args, const QString& workDir)
{
    p.setProgram(program);
    p.setArguments(args);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.setStandardInputFile(QProcess::nullDevice());
}

// False when the child could not be started; the caller gets no further reason.
bool startDetachedProcess(const QString& program, const QStringList& args, const QString& workDir = {})
{
    QProcess p;
    prepare(p, program, args, workDir);
    return p.startDetached();
}

class ProcessLauncher final : public Launcher {
public:
    bool startDetached(const QString& program, const QStringList& args, const QString& workDir) override
    {
        return startDetachedProcess(program, args, workDir);
    }

    Result runAndWait(const QString& program, const QStringList& args, const QString& workDir) override
    {
        return runProcessAndWait(program, args, workDir);
    }

    Result runAndWaitLive(const QString& program, const QStringList& args, const QString& workDir) override
    {
        return runProcessAndWaitLive(program, args, workDir);
    }

    bool openUrl(const QString& address) override
    {
        return startDetachedProcess(QStringLiteral("xdg-open"), {address});
    }

    bool openFolder(const QString& folder) override
    {
        // xdg-open is given a file URL built from the path rather than the bare path.
        return startDetachedProcess(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(folder).toString()});
    }
};

std::unique_ptr<Launcher>& slot()
{
    // Created on first use, so launcher() works before any setLauncher() call; later calls only
    // replace the object held here.
    static std::unique_ptr<Launcher> s = std::make_unique<ProcessLauncher>();
    return s;
}

Launcher::Result run(const QString& program, const QStringList& args, const QString& workDir, bool live)
{
    QProcess p;
    prepare(p, program, args, workDir);
    // Merged channels put the child's standard output and error into the one buffer that becomes
    // Result::output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    Launcher::Result r;
    // -1 means no time limit. A failed start returns started false, exitCode -1 and the system's
    // reason.
    if (!p.waitForStarted(-1)) {
        r.error = p.errorString();
        return r;
    }
    r.started = true;
    if (live) {
        // Lives for the whole wait; its destructor processes what is still queued, so clicks made
        // during the wait are dropped too.
        DiscardUserInput discard;
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        // Connected only after the start, so a child that has already ended would never quit this
        // loop; the check keeps it from waiting for ever.
        if (p.state() != QProcess::NotRunning) loop.exec();
        // The loop was broken off (the program ends) before the child did.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            // Waiting after the kill lets the QProcess go out of scope with no running child;
            // exitCode stays -1 and output stays empty.
            p.waitForFinished(-1);
            return r;
        }
    } else {
        p.waitForFinished(-1);
    }
    // A crash reports -1, the same value as a child that never ran.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Keeps only the last 4096 bytes: from 10000 bytes of output, bytes 5904..9999 are kept.
    r.output = p.readAll().right(4096);
    return r;
}

} // namespace

Launcher::Result runProcessAndWait(const QString& program, const QStringList& args, const QString& workDir)
{
    return run(program, args, workDir, false);
}

Launcher::Result runProcessAndWaitLive(const QString& program, const QStringList& args,
                                       const QString& workDir)
{
    return run(program, args, workDir, true);
}

Launcher& launcher()
{
    return *slot();
}

void setLauncher(std::unique_ptr<Launcher> l)
{
    // A null argument puts a fresh ProcessLauncher back, so the slot is never null and launcher()
    // can always dereference it.
    slot() = l ? std::move(l) : std::make_unique<ProcessLauncher>();
}

QString findProgram(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

QString mailtoHandler()
{
    const QString hook = findProgram(QStringLiteral("xdg-email-hook.sh"));
    if (!hook.isEmpty()) return hook;
    // A MAILER of blanks only counts as unset.
    const QString mailer = qEnvironmentVariable("MAILER").trimmed();
    if (!mailer.isEmpty()) return mailer;
    const QString mime = findProgram(QStringLiteral("xdg-mime"));
    if (mime.isEmpty()) return {};
    const Launcher::Result r = runProcessAndWait(
        mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    // A query that could not start or ended with a nonzero code gives no handler.
    if (!r.started || r.exitCode != 0) return {};
    // Only the first line of the answer counts: "mail.desktop\n" gives "mail.desktop".
    return QString::fromLocal8Bit(r.output).section(QLatin1Char('\n'), 0, 0).trimmed();
}

namespace {

class InputEater final : public QObject {
public:
    // Returning true keeps the event from its target; the input events listed are dropped for
    // every object of the application.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::InputMethod:
            return true;
        case QEvent::Close:
            // The window manager's close (the frame's box, Alt+F4) reaches a widget as a
            // spontaneous close; a close the program asks for does not. Refused, not eaten:
            // an eaten close still counts as accepted and the window would go.
            if (watched->isWidgetType() && event->spontaneous()) {
                event->ignore();
                return true;
            }
            return QObject::eventFilter(watched, event);
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

DiscardUserInput::DiscardUserInput()
{
    // Without an application object no filter is made, and the destructor then does nothing.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        filter_ = std::make_unique<InputEater>();
        app->installEventFilter(filter_.get());
    }
}

DiscardUserInput::~DiscardUserInput()
{
    if (!filter_) return;
    QCoreApplication::processEvents(); // what is still queued goes to the filter
    // The application may be gone by now; the filter is then destroyed without being removed.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_.get());
}

} // namespace Plicora
