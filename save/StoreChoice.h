#pragma once

// Windows lets old programs "write" into folders that only administrators may change (Program
// Files, ProgramData, the Windows folder) by sending their writes to the user's virtual store,
// %LOCALAPPDATA%\VirtualStore\<the path without its drive>, and their reads there first. A
// game of that age reads its list from the store, so the list must go where it reads it.

// Where a list of the name stands before the save.
enum class ListAt { Nowhere, Folder, Store, Both };

// The facts the choice rests on, gathered by the system's side.
struct StoreFacts
{
    bool policyOn = false;       // the system virtualizes (UAC and its file virtualization on)
    bool virtualized = false;    // the folder lies under one of the folders virtualized
    bool folderWritable = false; // the user may add a file to the folder and write its list
    ListAt list = ListAt::Nowhere;
};

enum class SaveTo { Folder, Store };

// The store where the game reads it: where a copy stands there already, or where the folder
// itself refuses the user. Elsewhere, and wherever the system does not virtualize, the folder.
SaveTo ChooseSaveFolder(const StoreFacts &facts);
