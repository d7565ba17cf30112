#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <sys/types.h>

// A Wayland compositor that does no more than the platform probe asks of one: it lists the
// globals it is given to every registry, answers every sync, and lets the rest go. It serves
// from a process of its own, since the probe holds the test's thread while it waits.
class FakeCompositor
{
public:
    FakeCompositor(const QByteArray &socketPath, const QByteArrayList &globals);
    ~FakeCompositor();
    FakeCompositor(const FakeCompositor &) = delete;
    FakeCompositor &operator=(const FakeCompositor &) = delete;

    bool isServing() const { return FChild > 0; }

private:
    pid_t FChild = -1;
};
