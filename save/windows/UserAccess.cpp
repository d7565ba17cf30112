#include "UserAccess.h"

#include "WidePath.h"

#include <QByteArray>

#include <windows.h>

#include <vector>

namespace {

// AccessCheck takes an impersonation token: a copy of the thread's own where it impersonates,
// else of the process's.
HANDLE userToken()
{
    HANDLE token = nullptr;
    // TRUE opens the thread's token with the process's own rights, as the impersonated user may
    // lack them.
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY | TOKEN_DUPLICATE, TRUE, &token)
        && !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &token))
        return nullptr;
    HANDLE copy = nullptr;
    const bool copied = ::DuplicateToken(token, SecurityImpersonation, &copy);
    ::CloseHandle(token);
    return copied ? copy : nullptr;
}

std::vector<char> securityOf(const std::wstring &path)
{
    const SECURITY_INFORMATION parts
        = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    ::GetFileSecurityW(path.c_str(), parts, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<char> sd(size);
    if (!::GetFileSecurityW(path.c_str(), parts, sd.data(), size, &size))
        return {};
    return sd;
}

} // namespace

bool UserMay(const QByteArray &path, unsigned long access)
{
    std::vector<char> sd = securityOf(WidePath(path));
    const HANDLE token = userToken();
    if (sd.empty() || !token) {
        if (token)
            ::CloseHandle(token);
        return true;
    }
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD wanted = access;
    ::MapGenericMask(&wanted, &mapping);
    PRIVILEGE_SET privileges;
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL status = FALSE;
    const bool checked
        = ::AccessCheck(sd.data(), token, wanted, &mapping, &privileges, &privilegesSize, &granted, &status);
    ::CloseHandle(token);
    return !checked || status;
}
