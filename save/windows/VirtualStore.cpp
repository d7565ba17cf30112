#include "VirtualStore.h"

#include "FolderPin.h"
#include "StoreChoice.h"
#include "UserAccess.h"
#include "WidePath.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace {

// Both switches are on where absent, as on a fresh Windows.
bool policyOn()
{
    static const wchar_t key[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    for (const wchar_t *value : {L"EnableLUA", L"EnableVirtualization"}) {
        // Set anew for each value. One that is missing or not a DWORD makes the call fail and
        // counts as on.
        DWORD data = 1;
        DWORD size = sizeof data;
        if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) == ERROR_SUCCESS
            && data == 0)
            return false;
    }
    return true;
}

// The system's own folders, not the environment's variables, which a launcher may set.
QByteArray knownFolder(REFKNOWNFOLDERID id)
{
    // Freed whether or not the call succeeds; CoTaskMemFree accepts null.
    PWSTR path = nullptr;
    QByteArray folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        folder = ProgramPath(path);
    ::CoTaskMemFree(path);
    return folder;
}

bool under(const QByteArray &folder, const QByteArray &root)
{
    if (root.isEmpty())
        return false;
    // The closing slash keeps "C:/Program Files" from matching "C:/Program Files (x86)/Game/".
    const QString base = QString::fromUtf8(root.endsWith('/') ? root : root + '/');
    return QString::fromUtf8(folder).startsWith(base, Qt::CaseInsensitive);
}

// Windows virtualizes these folders of the drive it runs from, and no others.
bool virtualized(const QByteArray &folder)
{
    wchar_t windows[MAX_PATH];
    const UINT n = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (n < 2 || n >= MAX_PATH || windows[1] != L':')
        return false;
    const QByteArray drive = ProgramPath(std::wstring(windows, 2)) + '/';
    if (!under(folder, drive))
        return false;
    for (const KNOWNFOLDERID &id :
         {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_ProgramData, FOLDERID_Windows}) {
        const QByteArray root = knownFolder(id);
        if (under(root, drive) && under(folder, root))
            return true;
    }
    return false;
}

bool exists(const QByteArray &path)
{
    return ::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool readOnly(const QByteArray &path)
{
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

} // namespace

// The folder must end in '/': names are appended to it directly, and one character is cut off for
// the access check. No value means saving in the folder itself.
std::optional<FolderPin> VirtualStoreFor(const QByteArray &folder, const QByteArray &name)
{
    StoreFacts facts;
    facts.policyOn = policyOn();
    facts.virtualized = facts.policyOn && virtualized(folder);
    if (!facts.virtualized)
        return std::nullopt;
    // The mirror of the path without its drive ("C:/").
    const QByteArray localAppData = knownFolder(FOLDERID_LocalAppData);
    if (localAppData.isEmpty())
        return std::nullopt;
    // "C:/Program Files/Game/" becomes "VirtualStore/Program Files/Game/" under the local data
    // folder. virtualized() has made sure that the first three characters are the drive.
    const QByteArray store = localAppData + "/VirtualStore/" + folder.mid(3);

    const bool inFolder = exists(folder + name);
    const bool inStore = exists(store + name);
    facts.list = inFolder ? (inStore ? ListAt::Both : ListAt::Folder) : (inStore ? ListAt::Store : ListAt::Nowhere);
    // A read-only list is refused where it stands, as anywhere else.
    facts.folderWritable = (inFolder && readOnly(folder + name))
        || (UserMay(folder.chopped(1), FILE_ADD_FILE) && (!inFolder || UserMay(folder + name, FILE_WRITE_DATA)));
    // A read-only list in the folder alone was counted as writable above, so the choice falls on
    // the folder and the save is refused there.
    if (ChooseSaveFolder(facts) == SaveTo::Folder)
        return std::nullopt;

    // A folder has to exist to be pinned. If it cannot be made, the pin returned is not pinned and
    // SaveFileAtomically() reports the failure.
    QDir().mkpath(QString::fromUtf8(store));
    return FolderPin(store);
}
