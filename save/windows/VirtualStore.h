#pragma once

#include <optional>

class FolderPin;
class QByteArray;

// The user's virtual store's copy of folder (where it is now, ending with '/'), pinned, where
// the list called name goes there (save/StoreChoice.h); its folders are made as needed, and a
// copy that cannot be made or pinned is returned unpinned. Nothing where the list goes to the
// folder itself.
std::optional<FolderPin> VirtualStoreFor(const QByteArray &folder, const QByteArray &name);
