#include "FakeCompositor.h"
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
using FrameProtocol = PlatformProbes::FrameProtocol;
using Kind = PlatformVerdict::Kind;

class tst_StartupPlatform : public QObject
{
    Q_OBJECT

private slots:
    void qtPlatformOrder_data();
    void qtPlatformOrder();
    void choosePlatform_data();
    void choosePlatform();
    void probeReadsFrameGlobals_data();
    void probeReadsFrameGlobals();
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

    QTest::newRow("nothing set: X, Qt's default")
        << QByteArray() << false << QByteArray() << QByteArray("xcb") << false;
    QTest::newRow("WAYLAND_DISPLAY set") << QByteArray() << true << QByteArray() << QByteArray("wayland;xcb") << true;
    QTest::newRow("WAYLAND_DISPLAY set in an X11 session")
        << QByteArray() << true << QByteArray("x11") << QByteArray("wayland;xcb") << true;
    QTest::newRow("session type wayland alone")
        << QByteArray() << false << QByteArray("wayland") << QByteArray("wayland;xcb") << true;
    QTest::newRow("session type Wayland: compared exactly")
        << QByteArray() << false << QByteArray("Wayland") << QByteArray("xcb") << false;
    QTest::newRow("QT_QPA_PLATFORM=xcb over WAYLAND_DISPLAY")
        << QByteArray("xcb") << true << QByteArray("wayland") << QByteArray("xcb") << false;
    QTest::newRow("QT_QPA_PLATFORM=Wayland: any case")
        << QByteArray("Wayland") << false << QByteArray() << QByteArray("wayland") << true;
    QTest::newRow("QT_QPA_PLATFORM=WAYLAND;XCB")
        << QByteArray("WAYLAND;XCB") << false << QByteArray() << QByteArray("wayland;xcb") << true;
    QTest::newRow("QT_QPA_PLATFORM with arguments")
        << QByteArray("wayland:nodecorations;xcb:x=1") << false << QByteArray() << QByteArray("wayland;xcb") << true;
    QTest::newRow("QT_QPA_PLATFORM with empty entries first")
        << QByteArray(";;wAyLaNd") << false << QByteArray() << QByteArray("wayland") << true;
    QTest::newRow("QT_QPA_PLATFORM with an empty name before arguments")
        << QByteArray(":wayland") << false << QByteArray() << QByteArray("wayland") << true;
    QTest::newRow("QT_QPA_PLATFORM=wayland-egl")
        << QByteArray("wayland-egl") << false << QByteArray() << QByteArray("wayland-egl") << true;
    QTest::newRow("QT_QPA_PLATFORM=xcb;wayland: X first")
        << QByteArray("xcb;wayland") << true << QByteArray() << QByteArray("xcb;wayland") << false;
}

void tst_StartupPlatform::qtPlatformOrder()
{
    QFETCH(QByteArray, platform);
    QFETCH(bool, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, order);
    QFETCH(bool, waylandFirst);

    // Only the three fields that the order goes by are set; the rest keep their defaults.
    PlatformEnvironment env;
    env.platform = platform;
    env.waylandDisplay = waylandDisplay;
    env.sessionType = sessionType;
    QCOMPARE(QtPlatformOrder(env).join(';'), order);
    QCOMPARE(WaylandTriedFirst(env), waylandFirst);
}

namespace {

// Compared letter for letter with the reason that ChoosePlatform gives, so a change of wording
// there has to be made here too.
const QByteArray keysMissing = "cannot take keys on Wayland: xkbcommon's keyboard descriptions are missing "
                               "(/usr/share/X11/xkb, Debian's package xkb-data)";

// An empty display stands for a session in which DISPLAY names no X server. waylandSocket stays
// false, as a connection handed down would change the verdict.
PlatformEnvironment waylandSession(const QByteArray &display = QByteArray(":0"))
{
    PlatformEnvironment env;
    env.waylandDisplay = true;
    env.waylandName = "wayland-1";
    env.sessionType = "wayland";
    env.display = display;
    return env;
}

PlatformProbes found(Compositor compositor, bool egl, bool keys, bool x, FrameProtocol frames = FrameProtocol::None)
{
    PlatformProbes probes;
    probes.compositor = compositor;
    probes.frames = frames;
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
    QTest::addColumn<QtFrame>("frame");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("reason");

    const auto answers = Compositor::Answers;
    const auto plain = QtFrame::System;
    PlatformEnvironment x11;
    x11.sessionType = "x11";
    x11.display = ":0";
    QTest::newRow("X session without Wayland: Qt's choice, whatever is missing")
        << x11 << found(Compositor::Refused, false, false, false) << plain << Kind::QtsChoice << QByteArray();
    QTest::newRow("Wayland with EGL and keys: Qt's choice")
        << waylandSession() << found(answers, true, true, false) << plain << Kind::QtsChoice << QByteArray();
    QTest::newRow("no EGL, X answers: X")
        << waylandSession() << found(answers, false, true, true) << plain << Kind::X << QByteArray();
    QTest::newRow("no keys, X answers: X")
        << waylandSession() << found(answers, true, false, true) << plain << Kind::X << QByteArray();
    QTest::newRow("neither EGL nor keys, X answers: X")
        << waylandSession() << found(answers, false, false, true) << plain << Kind::X << QByteArray();
    QTest::newRow("no EGL, no X named: Wayland all the same")
        << waylandSession(QByteArray()) << found(answers, false, true, false) << plain << Kind::QtsChoice
        << QByteArray();
    QTest::newRow("no EGL, the X display named does not answer: Wayland all the same")
        << waylandSession(":91") << found(answers, false, true, false) << plain << Kind::QtsChoice << QByteArray();
    QTest::newRow("no keys, no X named: refused")
        << waylandSession(QByteArray()) << found(answers, true, false, false) << plain << Kind::Refused << keysMissing;
    QTest::newRow("no keys, the X display named does not answer: refused, naming both")
        << waylandSession(":91") << found(answers, true, false, false) << plain << Kind::Refused
        << keysMissing + ", and the X display :91 does not answer";
    QTest::newRow("no compositor takes the connection: Qt's choice")
        << waylandSession() << found(Compositor::Refused, false, false, false) << plain << Kind::QtsChoice
        << QByteArray();
    QTest::newRow("a compositor that never answers: refused, naming its socket")
        << waylandSession() << found(Compositor::Silent, false, true, true) << plain << Kind::Refused
        << QByteArray("the Wayland compositor wayland-1 does not answer");

    PlatformEnvironment sessionOnly = waylandSession(QByteArray());
    sessionOnly.waylandDisplay = false;
    sessionOnly.waylandName.clear();
    QTest::newRow("a silent compositor at Wayland's default socket")
        << sessionOnly << found(Compositor::Silent, false, true, false) << plain << Kind::Refused
        << QByteArray("the Wayland compositor wayland-0 does not answer");

    PlatformEnvironment capitals = waylandSession();
    capitals.platform = "Wayland";
    QTest::newRow("QT_QPA_PLATFORM=Wayland, no keys, X answers: X")
        << capitals << found(answers, true, false, true) << plain << Kind::X << QByteArray();
    capitals.display.clear();
    QTest::newRow("QT_QPA_PLATFORM=Wayland, no keys, no X: refused")
        << capitals << found(answers, true, false, false) << plain << Kind::Refused << keysMissing;

    PlatformEnvironment xcb = waylandSession(QByteArray());
    xcb.platform = "xcb";
    QTest::newRow("QT_QPA_PLATFORM=xcb in a Wayland session: Qt's choice")
        << xcb << found(answers, false, false, false) << plain << Kind::QtsChoice << QByteArray();

    PlatformEnvironment handedDown = waylandSession(QByteArray());
    handedDown.waylandSocket = true;
    QTest::newRow("a connection handed down in WAYLAND_SOCKET: Qt's choice")
        << handedDown << found(Compositor::Silent, false, false, false) << plain << Kind::QtsChoice << QByteArray();

    PlatformEnvironment x11WithWayland = waylandSession();
    x11WithWayland.sessionType = "x11";
    QTest::newRow("WAYLAND_DISPLAY in an X11 session, no EGL, X answers: X")
        << x11WithWayland << found(answers, false, true, true) << plain << Kind::X << QByteArray();

    // Compositors that draw no frame (mutter, weston) leave the system's Qt to draw its own;
    // their X window managers frame X windows as the desktop's others.
    const auto carried = QtFrame::Carried;
    QTest::newRow("no frames from the compositor, X answers: X, framed by the window manager")
        << waylandSession() << found(answers, true, true, true) << plain << Kind::X << QByteArray();
    QTest::newRow("no frames from the compositor, X answers, one-file build: its own frame on Wayland")
        << waylandSession() << found(answers, true, true, true) << carried << Kind::QtsChoice << QByteArray();
    QTest::newRow("no frames from the compositor, the X display named does not answer: Qt's frame")
        << waylandSession(":91") << found(answers, true, true, false) << plain << Kind::QtsChoice << QByteArray();
    QTest::newRow("no frames from the compositor, no X named: Qt's frame")
        << waylandSession(QByteArray()) << found(answers, true, true, false) << plain << Kind::QtsChoice
        << QByteArray();
    QTest::newRow("xdg-decoration offered (KWin, sway), X answers: Wayland, framed by the compositor")
        << waylandSession() << found(answers, true, true, true, FrameProtocol::Xdg) << plain << Kind::QtsChoice
        << QByteArray();
    QTest::newRow("KDE's decoration protocol alone, X answers: X, as Qt 6.4 does not speak it")
        << waylandSession() << found(answers, true, true, true, FrameProtocol::KdeOnly) << plain << Kind::X
        << QByteArray();
    QTest::newRow("xdg-decoration offered, no keys, X answers: X for the keys")
        << waylandSession() << found(answers, true, false, true, FrameProtocol::Xdg) << plain << Kind::X
        << QByteArray();
    QTest::newRow("no frames from the compositor, no keys, X answers, one-file build: X for the keys")
        << waylandSession() << found(answers, true, false, true) << carried << Kind::X << QByteArray();
    QTest::newRow("no frames from the compositor, no keys, no X, one-file build: refused")
        << waylandSession(QByteArray()) << found(answers, true, false, false) << carried << Kind::Refused
        << keysMissing;
    QTest::newRow("session type wayland at the default socket, no frames, X answers: X")
        << sessionOnly << found(answers, true, true, true) << plain << Kind::X << QByteArray();

    PlatformEnvironment asked = waylandSession();
    asked.platform = "wayland";
    QTest::newRow("QT_QPA_PLATFORM=wayland, no frames from the compositor, X answers: Wayland as asked")
        << asked << found(answers, true, true, true) << plain << Kind::QtsChoice << QByteArray();
    asked.platform = "wayland-egl;xcb";
    QTest::newRow("QT_QPA_PLATFORM=wayland-egl;xcb, no frames from the compositor, X answers: Wayland as asked")
        << asked << found(answers, true, true, true) << plain << Kind::QtsChoice << QByteArray();
    QTest::newRow("QT_QPA_PLATFORM=wayland-egl;xcb, no EGL, X answers: X all the same")
        << asked << found(answers, false, true, true) << plain << Kind::X << QByteArray();
}

// What the probe tells of the globals that a compositor lists, from a compositor that lists
// them and answers round trips. EGL is kept out: no vendor library is found.
void tst_StartupPlatform::probeReadsFrameGlobals_data()
{
    QTest::addColumn<QByteArrayList>("globals");
    QTest::addColumn<FrameProtocol>("frames");

    const QByteArrayList shell{"wl_compositor", "wl_shm", "xdg_wm_base", "wl_seat"};
    QTest::newRow("mutter, weston: neither protocol") << shell << FrameProtocol::None;
    QTest::newRow("sway: xdg-decoration") << shell + QByteArrayList{"zxdg_decoration_manager_v1"} << FrameProtocol::Xdg;
    QTest::newRow("KWin: both, xdg-decoration first")
        << QByteArrayList{"zxdg_decoration_manager_v1", "org_kde_kwin_server_decoration_manager"} + shell
        << FrameProtocol::Xdg;
    QTest::newRow("KWin: both, KDE's first")
        << shell + QByteArrayList{"org_kde_kwin_server_decoration_manager", "zxdg_decoration_manager_v1"}
        << FrameProtocol::Xdg;
    QTest::newRow("an older KWin: KDE's alone")
        << shell + QByteArrayList{"org_kde_kwin_server_decoration_manager"} << FrameProtocol::KdeOnly;
    QTest::newRow("a longer name is another global")
        << shell + QByteArrayList{"zxdg_decoration_manager_v10", "zxdg_toplevel_decoration_v1"} << FrameProtocol::None;
    QTest::newRow("no globals at all") << QByteArrayList() << FrameProtocol::None;
}

void tst_StartupPlatform::probeReadsFrameGlobals()
{
    QFETCH(QByteArrayList, globals);
    QFETCH(FrameProtocol, frames);

    if (!::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL))
        QSKIP("Wayland's client library is not installed");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const FakeCompositor compositor(QFile::encodeName(runtime.filePath(QStringLiteral("fake"))), globals);
    QVERIFY(compositor.isServing());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("WAYLAND_DISPLAY", "fake");
    qputenv("__EGL_VENDOR_LIBRARY_FILENAMES", QFile::encodeName(runtime.filePath(QStringLiteral("no-vendor.json"))));
    PlatformEnvironment env = PlatformEnvironment::ofProcess();
    env.platform.clear();
    env.display.clear();
    const PlatformProbes probes = ProbeDisplays(env, true, 5000);
    qunsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
    QCOMPARE(probes.compositor, Compositor::Answers);
    QCOMPARE(probes.frames, frames);
    QVERIFY(!probes.egl);
}

void tst_StartupPlatform::choosePlatform()
{
    QFETCH(PlatformEnvironment, env);
    QFETCH(PlatformProbes, probes);
    QFETCH(QtFrame, frame);
    QFETCH(Kind, kind);
    QFETCH(QByteArray, reason);

    const PlatformVerdict verdict = ChoosePlatform(env, probes, frame);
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
    QCOMPARE(ChoosePlatform(env, probes, QtFrame::System).reason,
             QByteArray("the Wayland compositor silent does not answer"));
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

// No application object is made, so ProbeDisplays forks before there is one, as it does in the
// tool.
QTEST_APPLESS_MAIN(tst_StartupPlatform)

#include "tst_startupplatform.moc"
