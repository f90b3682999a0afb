#pragma once
// Keys typed as a user types them on a real X server: xdotool sends them (as it names them)
// to the focused window, then Tab. They come back through the event loop while it runs.
#include <QProcess>
#include <QStringList>
#include <QTest>

inline void xdoKeysThenTab(const QStringList& keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys +
                      QStringList{QStringLiteral("Tab")});
    QVERIFY(xdotool.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
    QCOMPARE(xdotool.exitCode(), 0);
}
