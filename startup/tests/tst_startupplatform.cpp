#include "PlatformDecision.h"
#include "PlatformProbes.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Compositor = PlatformProbes::Compositor;
using Kind = PlatformVerdict::Kind;

class tst_StartupPlatform : public QObject
{
    Q_OBJECT

private slots:
    void qtPlatformOrder_data();
    void qtPlatformOrder();
    void choosePlatform_data();
    void choosePlatform();
    void probeGivesUpOnSilentCompositor();
    void probeFindsNoCompositor();
};

void tst_StartupPlatform::qtPlatformOrder_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<bool>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<bool>("waylandFirst");

    QTest::newRow("nothing set: X, Qt's default") << QByteArray() << false << QByteArray() << QByteArray("xcb") << false;
    QTest::newRow("WAYLAND_DISPLAY set") << QByteArray() << true << QByteArray() << QByteArray("wayland;xcb") << true;
    QTest::newRow("WAYLAND_DISPLAY set in an X11 session") << QByteArray() << true << QByteArray("x11")
                                                           << QByteArray("wayland;xcb") << true;
    QTest::newRow("session type wayland alone") << QByteArray() << false << QByteArray("wayland")
                                                << QByteArray("wayland;xcb") << true;
    QTest::newRow("session type Wayland: compared exactly") << QByteArray() << false << QByteArray("Wayland")
                                                            << QByteArray("xcb") << false;
    QTest::newRow("QT_QPA_PLATFORM=xcb over WAYLAND_DISPLAY") << QByteArray("xcb") << true << QByteArray("wayland")
                                                              << QByteArray("xcb") << false;
    QTest::newRow("QT_QPA_PLATFORM=Wayland: any case") << QByteArray("Wayland") << false << QByteArray()
                                                       << QByteArray("wayland") << true;
    QTest::newRow("QT_QPA_PLATFORM=WAYLAND;XCB") << QByteArray("WAYLAND;XCB") << false << QByteArray()
                                                 << QByteArray("wayland;xcb") << true;
    QTest::newRow("QT_QPA_PLATFORM with arguments") << QByteArray("wayland:nodecorations;xcb:x=1") << false
                                                    << QByteArray() << QByteArray("wayland;xcb") << true;
    QTest::newRow("QT_QPA_PLATFORM with empty entries first") << QByteArray(";;wAyLaNd") << false << QByteArray()
                                                              << QByteArray("wayland") << true;
    QTest::newRow("QT_QPA_PLATFORM with an empty name before arguments") << QByteArray(":wayland") << false
                                                                         << QByteArray() << QByteArray("wayland") << true;
    QTest::newRow("QT_QPA_PLATFORM=wayland-egl") << QByteArray("wayland-egl") << false << QByteArray()
                                                 << QByteArray("wayland-egl") << true;
    QTest::newRow("QT_QPA_PLATFORM=xcb;wayland: X first") << QByteArray("xcb;wayland") << true << QByteArray()
                                                          << QByteArray("xcb;wayland") << false;
}

void tst_StartupPlatform::qtPlatformOrder()
{
    QFETCH(QByteArray, platform);
    QFETCH(bool, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, order);
    QFETCH(bool, waylandFirst);

    PlatformEnvironment env;
    env.platform = platform;
    env.waylandDisplay = waylandDisplay;
    env.sessionType = sessionType;
    QCOMPARE(QtPlatformOrder(env).join(';'), order);
    QCOMPARE(WaylandTriedFirst(env), waylandFirst);
}

namespace {

const QByteArray keysMissing = "cannot take keys on Wayland: xkbcommon's keyboard descriptions are missing "
                               "(/usr/share/X11/xkb, Debian's package xkb-data)";

PlatformEnvironment waylandSession(const QByteArray &display = QByteArray(":0"))
{
    PlatformEnvironment env;
    env.waylandDisplay = true;
    env.waylandName = "wayland-1";
    env.sessionType = "wayland";
    env.display = display;
    return env;
}

PlatformProbes found(Compositor compositor, bool egl, bool keys, bool x)
{
    PlatformProbes probes;
    probes.compositor = compositor;
    probes.egl = egl;
    probes.keys = keys;
    probes.xAnswers = x;
    return probes;
}

} // namespace

void tst_StartupPlatform::choosePlatform_data()
{
    QTest::addColumn<PlatformEnvironment>("env");
    QTest::addColumn<PlatformProbes>("probes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("reason");

    const auto answers = Compositor::Answers;
    PlatformEnvironment x11;
    x11.sessionType = "x11";
    x11.display = ":0";
    QTest::newRow("X session without Wayland: Qt's choice, whatever is missing")
        << x11 << found(Compositor::Refused, false, false, false) << Kind::QtsChoice << QByteArray();
    QTest::newRow("Wayland with EGL and keys: Qt's choice")
        << waylandSession() << found(answers, true, true, false) << Kind::QtsChoice << QByteArray();
    QTest::newRow("no EGL, X answers: X") << waylandSession() << found(answers, false, true, true) << Kind::X << QByteArray();
    QTest::newRow("no keys, X answers: X") << waylandSession() << found(answers, true, false, true) << Kind::X << QByteArray();
    QTest::newRow("neither EGL nor keys, X answers: X")
        << waylandSession() << found(answers, false, false, true) << Kind::X << QByteArray();
    QTest::newRow("no EGL, no X named: Wayland all the same")
        << waylandSession(QByteArray()) << found(answers, false, true, false) << Kind::QtsChoice << QByteArray();
    QTest::newRow("no EGL, the X display named does not answer: Wayland all the same")
        << waylandSession(":91") << found(answers, false, true, false) << Kind::QtsChoice << QByteArray();
    QTest::newRow("no keys, no X named: refused")
        << waylandSession(QByteArray()) << found(answers, true, false, false) << Kind::Refused << keysMissing;
    QTest::newRow("no keys, the X display named does not answer: refused, naming both")
        << waylandSession(":91") << found(answers, true, false, false) << Kind::Refused
        << keysMissing + ", and the X display :91 does not answer";
    QTest::newRow("no compositor takes the connection: Qt's choice")
        << waylandSession() << found(Compositor::Refused, false, false, false) << Kind::QtsChoice << QByteArray();
    QTest::newRow("a compositor that never answers: refused, naming its socket")
        << waylandSession() << found(Compositor::Silent, false, true, true) << Kind::Refused
        << QByteArray("the Wayland compositor wayland-1 does not answer");

    PlatformEnvironment sessionOnly = waylandSession(QByteArray());
    sessionOnly.waylandDisplay = false;
    sessionOnly.waylandName.clear();
    QTest::newRow("a silent compositor at Wayland's default socket")
        << sessionOnly << found(Compositor::Silent, false, true, false) << Kind::Refused
        << QByteArray("the Wayland compositor wayland-0 does not answer");

    PlatformEnvironment capitals = waylandSession();
    capitals.platform = "Wayland";
    QTest::newRow("QT_QPA_PLATFORM=Wayland, no keys, X answers: X")
        << capitals << found(answers, true, false, true) << Kind::X << QByteArray();
    capitals.display.clear();
    QTest::newRow("QT_QPA_PLATFORM=Wayland, no keys, no X: refused")
        << capitals << found(answers, true, false, false) << Kind::Refused << keysMissing;

    PlatformEnvironment xcb = waylandSession(QByteArray());
    xcb.platform = "xcb";
    QTest::newRow("QT_QPA_PLATFORM=xcb in a Wayland session: Qt's choice")
        << xcb << found(answers, false, false, false) << Kind::QtsChoice << QByteArray();

    PlatformEnvironment handedDown = waylandSession(QByteArray());
    handedDown.waylandSocket = true;
    QTest::newRow("a connection handed down in WAYLAND_SOCKET: Qt's choice")
        << handedDown << found(Compositor::Silent, false, false, false) << Kind::QtsChoice << QByteArray();

    PlatformEnvironment x11WithWayland = waylandSession();
    x11WithWayland.sessionType = "x11";
    QTest::newRow("WAYLAND_DISPLAY in an X11 session, no EGL, X answers: X")
        << x11WithWayland << found(answers, false, true, true) << Kind::X << QByteArray();
}

void tst_StartupPlatform::choosePlatform()
{
    QFETCH(PlatformEnvironment, env);
    QFETCH(PlatformProbes, probes);
    QFETCH(Kind, kind);
    QFETCH(QByteArray, reason);

    const PlatformVerdict verdict = ChoosePlatform(env, probes);
    QCOMPARE(verdict.kind, kind);
    QCOMPARE(verdict.reason, reason);
}

// A socket that takes connections and never answers: the probe gives up at its deadline.
void tst_StartupPlatform::probeGivesUpOnSilentCompositor()
{
    if (!::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL))
        QSKIP("Wayland's client library is not installed");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QByteArray path = QFile::encodeName(runtime.filePath(QStringLiteral("silent")));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(listener >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(::listen(listener, 8) == 0);

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("WAYLAND_DISPLAY", "silent");
    PlatformEnvironment env = PlatformEnvironment::ofProcess();
    // The test runs on the offscreen platform; the verdict is for a tool that tries Wayland.
    env.platform.clear();
    QElapsedTimer timer;
    timer.start();
    const PlatformProbes probes = ProbeDisplays(env, true, 500);
    const qint64 took = timer.elapsed();
    ::close(listener);
    QCOMPARE(probes.compositor, Compositor::Silent);
    QVERIFY2(took >= 450 && took < 3000, qPrintable(QString::number(took)));
    QCOMPARE(ChoosePlatform(env, probes).reason, QByteArray("the Wayland compositor silent does not answer"));
}

void tst_StartupPlatform::probeFindsNoCompositor()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("WAYLAND_DISPLAY", "nobody-listens");
    QElapsedTimer timer;
    timer.start();
    const PlatformProbes probes = ProbeDisplays(PlatformEnvironment::ofProcess(), true, 5000);
    QCOMPARE(probes.compositor, Compositor::Refused);
    QVERIFY(timer.elapsed() < 4000);
}

QTEST_APPLESS_MAIN(tst_StartupPlatform)

#include "tst_startupplatform.moc"
