#include "FolderPin.h"

#include <utility>

// Moving hands the handle on: the pin moved from holds none, and its destructor closes nothing.
FolderPin::FolderPin(FolderPin &&other) noexcept
    : FFolder(std::move(other.FFolder)), FHandle(std::exchange(other.FHandle, Invalid))
{
}

FolderPin &FolderPin::operator=(FolderPin &&other) noexcept
{
    std::swap(FFolder, other.FFolder);
    std::swap(FHandle, other.FHandle);
    return *this;
}
