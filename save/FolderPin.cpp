#include "FolderPin.h"

#include "FolderHandle.h"

#include <utility>

namespace {

qintptr openFolder(const QByteArray &folder)
{
    return folder.isEmpty() ? FolderPin::Invalid : FolderHandle::open(folder);
}

QByteArray endingWithSeparator(QByteArray path)
{
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

} // namespace

FolderPin::FolderPin(const QByteArray &folder) : FFolder(folder), FHandle(openFolder(folder))
{
}

FolderPin FolderPin::ofRunningExecutable(const QByteArray &exe)
{
    FolderPin pin;
    const qsizetype slash = exe.lastIndexOf('/');
    pin.FFolder = exe.left(slash + 1);
    if (slash >= 0)
        pin.FHandle = FolderHandle::openExecutableFolder(pin.FFolder, exe.mid(slash + 1));
    return pin;
}

// Moving hands the handle on: the pin moved from holds none, and its destructor closes nothing.
FolderPin::FolderPin(FolderPin &&other) noexcept
    : FFolder(std::move(other.FFolder)), FHandle(std::exchange(other.FHandle, Invalid))
{
}

FolderPin &FolderPin::operator=(FolderPin &&other) noexcept
{
    // The handle held so far passes to other, whose destructor closes it.
    std::swap(FFolder, other.FFolder);
    std::swap(FHandle, other.FHandle);
    return *this;
}

FolderPin::~FolderPin()
{
    if (FHandle != Invalid)
        FolderHandle::close(FHandle);
}

QByteArray FolderPin::pathThroughHandle() const
{
    const QByteArray path = FHandle == Invalid ? QByteArray() : FolderHandle::pathThrough(FHandle);
    return path.isEmpty() ? FFolder : endingWithSeparator(path);
}

QByteArray FolderPin::currentFolder() const
{
    const QByteArray path = FHandle == Invalid ? QByteArray() : FolderHandle::pathNow(FHandle);
    return path.isEmpty() ? FFolder : endingWithSeparator(path);
}
