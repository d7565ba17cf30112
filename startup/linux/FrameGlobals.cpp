#include "FrameGlobals.h"

#include "Symbols.h"

#include <cstring>

namespace {

// wl_display's request get_registry, as wayland-client-protocol.h numbers it. The tool needs
// neither Wayland's headers nor its library at link time.
const std::uint32_t DisplayGetRegistry = 1;

// Laid out as wl_registry_listener.
struct RegistryListener
{
    void (*global)(void *, void *, std::uint32_t, const char *, std::uint32_t);
    void (*globalRemove)(void *, void *, std::uint32_t);
};

} // namespace

FrameGlobals::FrameGlobals(const SharedLibrary &client, void *display)
{
    static const RegistryListener listener{&FrameGlobals::global, &FrameGlobals::globalRemove};
    // wl_proxy_marshal_constructor is what wl_display_get_registry called before libwayland
    // 1.20 and is kept since: any libwayland that the system's Qt runs on has it.
    void *(*marshalConstructor)(void *, std::uint32_t, const void *, ...);
    int (*addListener)(void *, void (**)(void), void *);
    void *registryInterface;
    if (!client.resolve(marshalConstructor, "wl_proxy_marshal_constructor")
        || !client.resolve(addListener, "wl_proxy_add_listener") || !client.resolve(FDestroy, "wl_proxy_destroy")
        || !client.resolve(registryInterface, "wl_registry_interface"))
        return;
    FRegistry = marshalConstructor(display, DisplayGetRegistry, registryInterface, nullptr);
    if (FRegistry)
        addListener(FRegistry, reinterpret_cast<void (**)(void)>(const_cast<RegistryListener *>(&listener)), this);
}

FrameGlobals::~FrameGlobals()
{
    if (FRegistry)
        FDestroy(FRegistry);
}

PlatformProbes::FrameProtocol FrameGlobals::found() const
{
    using FrameProtocol = PlatformProbes::FrameProtocol;
    return FXdg ? FrameProtocol::Xdg : FKde ? FrameProtocol::KdeOnly : FrameProtocol::None;
}

void FrameGlobals::global(void *data, void *, std::uint32_t, const char *interface, std::uint32_t)
{
    auto *self = static_cast<FrameGlobals *>(data);
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        self->FXdg = true;
    else if (std::strcmp(interface, "org_kde_kwin_server_decoration_manager") == 0)
        self->FKde = true;
}

void FrameGlobals::globalRemove(void *, void *, std::uint32_t)
{
}
