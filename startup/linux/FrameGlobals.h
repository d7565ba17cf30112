#pragma once

#include "PlatformDecision.h"

#include <cstdint>

class SharedLibrary;

// Which of the globals through which a compositor draws its clients' frames it lists. The
// registry is asked for before the round trip that tells whether the compositor answers: the
// compositor lists its globals in that same round trip, so the probe costs no wait of its own.
class FrameGlobals
{
public:
    // client is Wayland's client library, display a connection to the compositor; both outlive
    // this object.
    FrameGlobals(const SharedLibrary &client, void *display);
    ~FrameGlobals();
    FrameGlobals(const FrameGlobals &) = delete;
    FrameGlobals &operator=(const FrameGlobals &) = delete;

    // What was listed by the round trips made so far.
    PlatformProbes::FrameProtocol found() const;

private:
    static void global(void *data, void *registry, std::uint32_t name, const char *interface, std::uint32_t version);
    static void globalRemove(void *data, void *registry, std::uint32_t name);

    void (*FDestroy)(void *) = nullptr;
    void *FRegistry = nullptr;
    bool FXdg = false;
    bool FKde = false;
};
